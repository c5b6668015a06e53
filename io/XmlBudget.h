#pragma once

#include "io/SafeXml.h"

#include <functional>
#include <memory>
#include <set>

namespace quor
{
// The guarded reader's limits, spent by a document this system is about to write in the
// framework's single-line form, one child of the root at a time. A reader that keeps what it
// read only while its budget allows never keeps what it would later write in a form it refuses:
// the written bytes, elements, nesting, distinct names and attributes per element are counted
// exactly as the reader counts them, and text a character reference cannot carry (a lone
// surrogate) is refused.
class XmlBudget
{
public:
    XmlBudget (const XmlLimits& limits, const juce::String& rootName);

    // The format the document is written in, which the byte count assumes.
    static juce::XmlElement::TextFormat format() { return juce::XmlElement::TextFormat().singleLine(); }

    // Spends the child's share and is true when the document with it still reads back; false,
    // with nothing spent, when it would not.
    bool add (const juce::XmlElement& child);

    // The element a properties file writes for one key.
    using ValueElement =
        std::function<std::unique_ptr<juce::XmlElement> (const juce::String&, const juce::String&)>;
    // Removes from a properties file just read, in its order, every value that would make the
    // written file one the reader refuses; adds their keys, upper-cased, to `dropped`.
    static void keepWritable (juce::PropertySet& values, const XmlLimits& limits, const ValueElement& element,
                              juce::StringArray& dropped);

    // The written document's size so far.
    size_t bytes() const noexcept { return used; }

private:
    XmlLimits limits;
    size_t used = 0;
    int elements = 1;
    std::set<juce::String> names;
};
} // namespace quor
