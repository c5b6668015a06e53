/*
 * Charges a document's root, then one child subtree at a time, against byte, element, depth, name
 * and attribute limits. The constructor pays for the empty root, and later calls add to those
 * running totals. A child is measured on copies that replace the totals only after the last check,
 * so calls can go on after a refusal.
 */
#include "io/XmlBudget.h"

#include <vector>

namespace quor
{
XmlBudget::XmlBudget (const XmlLimits& l, const juce::String& rootName) : limits (l)
{
    names.insert (rootName);
    // The header and "<ROOT>...</ROOT>" around the children.
    used = (size_t) juce::XmlElement (rootName).toString (format()).getNumBytesAsUTF8() +
           (size_t) rootName.getNumBytesAsUTF8() + 2;
}

bool XmlBudget::add (const juce::XmlElement& child)
{
    if (child.isTextElement())
        return true;

    auto newNames = names;
    int newElements = elements;
    // The root is level 1, so a child starts at 2 and its own children at 3: with maxDepth 2, a
    // child holding an element is refused.
    std::vector<std::pair<const juce::XmlElement*, int>> work{ { &child, 2 } };
    while (!work.empty())
    {
        const auto [e, depth] = work.back();
        work.pop_back();
        if (e->isTextElement())
            continue;
        if (depth > limits.maxDepth || ++newElements > limits.maxElements ||
            e->getNumAttributes() > limits.maxAttributesPerElement)
            return false;
        newNames.insert (e->getTagName());
        for (int a = 0; a < e->getNumAttributes(); ++a)
        {
            newNames.insert (e->getAttributeName (a));
            for (auto p = e->getAttributeValue (a).getCharPointer(); !p.isEmpty();)
                if (const auto c = (juce::uint32) p.getAndAdvance(); c >= 0xd800 && c <= 0xdfff)
                    return false;
        }
        for (auto* sub : e->getChildIterator())
            work.emplace_back (sub, depth + 1);
    }
    if ((int) newNames.size() > limits.maxDistinctNames)
        return false;

    // The constructor has already paid for the header, so it is left out here.
    const auto size = (size_t) child.toString (format().withoutHeader()).getNumBytesAsUTF8();
    if (used + size > limits.maxBytes)
        return false;
    used += size;
    elements = newElements;
    names = std::move (newNames);
    return true;
}
void XmlBudget::keepWritable (juce::PropertySet& values, const XmlLimits& limits, const ValueElement& element,
                              juce::StringArray& dropped)
{
    XmlBudget budget (limits, "PROPERTIES");
    // A copy, because removeValue would shift the indices of the live set under the loop.
    const auto kept = values.getAllProperties();
    for (int i = 0; i < kept.size(); ++i)
        if (!budget.add (*element (kept.getAllKeys()[i], kept.getAllValues()[i])))
        {
            values.removeValue (kept.getAllKeys()[i]);
            dropped.addIfNotAlreadyThere (kept.getAllKeys()[i].toUpperCase());
        }
}
} // namespace quor
