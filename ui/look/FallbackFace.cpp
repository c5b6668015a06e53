#include "ui/look/FallbackFace.h"

namespace quor::master
{
namespace
{
// Glyph numbers of the embedded face are its characters (below 2^21); a borrowed glyph carries
// the number of the face it comes from above them.
constexpr int faceShift = 21;
constexpr int glyphMask = (1 << faceShift) - 1;
constexpr size_t maxFaces = 1000; // keeps every borrowed glyph number a positive int

// A character no face maps (plane 16, private use): what a face draws for it is its box.
constexpr juce::juce_wchar unmapped = 0x10fffd;

juce::Path outlineOf (juce::Typeface& face, juce::juce_wchar c)
{
    juce::Path path;
    face.getOutlineForGlyph ((int) c, path);
    return path;
}
} // namespace

FallbackFace::FallbackFace (juce::Typeface::Ptr face)
    : juce::Typeface (face->getName(), face->getStyle()), embedded{ face->getName(), face, {} }
{
    embedded.missing = outlineOf (*face, unmapped);
    lowSources.fill (unknown);
}

FallbackFace::~FallbackFace() = default;

const juce::StringArray& FallbackFace::preferredFamilies()
{
    // Faces rich in symbols and European scripts first, then Chinese and Japanese, then Korean
    // (the Droid and Nanum faces the build installs). The framework lists only .ttf, .otf, .pfb
    // and .pcf files, not collections.
    static const juce::StringArray names{ "DejaVu Sans",        "Noto Sans",       "Noto Sans Symbols",
                                          "Noto Sans Symbols2", "FreeSans",        "Droid Sans Fallback",
                                          "NanumGothic",        "NanumBarunGothic" };
    return names;
}

float FallbackFace::getAscent() const
{
    return embedded.typeface->getAscent();
}

float FallbackFace::getDescent() const
{
    return embedded.typeface->getDescent();
}

float FallbackFace::getHeightToPointsFactor() const
{
    return embedded.typeface->getHeightToPointsFactor();
}

bool FallbackFace::has (Face& face, juce::juce_wchar c)
{
    if (c < 0x20 || juce::CharacterFunctions::isWhitespace (c))
        return true;
    juce::Path path;
    if (!face.typeface->getOutlineForGlyph ((int) c, path) || path.isEmpty())
        return false;
    return !(path == face.missing);
}

FallbackFace::Face* FallbackFace::faceAt (size_t index)
{
    if (families.isEmpty())
    {
        auto installed = juce::Font::findAllTypefaceNames();
        for (const auto& family : preferredFamilies())
            if (installed.contains (family))
                families.add (family);
        for (const auto& family : installed)
            if (!families.contains (family) && family != embedded.family)
                families.add (family);
        if (families.isEmpty())
            families.add ({}); // nothing installed: tried once, found empty
    }
    while (faces.size() <= index && faces.size() < juce::jmin ((size_t) families.size(), maxFaces))
    {
        const auto family = families[(int) faces.size()];
        Face face{ family, nullptr, {} };
        if (family.isNotEmpty())
            face.typeface =
                juce::Font::getDefaultTypefaceForFont (juce::Font (family, 12.0f, juce::Font::plain));
        if (face.typeface != nullptr)
            face.missing = outlineOf (*face.typeface, unmapped);
        faces.push_back (std::move (face));
    }
    return index < faces.size() ? &faces[index] : nullptr;
}

FallbackFace::Face* FallbackFace::borrowedFace (int source)
{
    // A glyph may reach here without this face having laid it out: the framework keeps laid-out
    // text across look and feel objects. The faces are tried in the same order in every object,
    // so the number names the same face here.
    auto* face = source > 0 ? faceAt ((size_t) source - 1) : nullptr;
    return face != nullptr && face->typeface != nullptr ? face : nullptr;
}

int FallbackFace::findSource (juce::juce_wchar c)
{
    if (has (embedded, c))
        return 0;
    for (size_t i = 0;; ++i)
    {
        auto* face = faceAt (i);
        if (face == nullptr)
            return -1;
        if (face->typeface != nullptr && has (*face, c))
            return (int) i + 1;
    }
}

int FallbackFace::sourceOf (juce::juce_wchar c)
{
    if (c < (juce::juce_wchar) lowSources.size())
    {
        auto& known = lowSources[(size_t) c];
        if (known == unknown)
            known = (std::int16_t) findSource (c);
        return known;
    }
    if (auto it = sources.find (c); it != sources.end())
        return it->second;
    const int source = findSource (c);
    sources.emplace (c, source);
    return source;
}

bool FallbackFace::allEmbedded (const juce::String& text)
{
    for (auto t = text.getCharPointer(); !t.isEmpty();)
        if (sourceOf (t.getAndAdvance()) > 0)
            return false;
    return true;
}

void FallbackFace::splitIntoRuns (const juce::String& text, std::vector<std::pair<int, juce::String>>& runs)
{
    // White space joins the run it stands in; a character nobody has stays with the embedded
    // face, which draws its box.
    for (auto t = text.getCharPointer(); !t.isEmpty();)
    {
        const auto c = t.getAndAdvance();
        int source = juce::CharacterFunctions::isWhitespace (c) && !runs.empty()
                         ? runs.back().first
                         : juce::jmax (0, sourceOf (c));
        if (runs.empty() || runs.back().first != source)
            runs.emplace_back (source, juce::String());
        runs.back().second += juce::String::charToString (c);
    }
}

bool FallbackFace::covers (const juce::String& text)
{
    const juce::ScopedLock sl (lock);
    for (auto t = text.getCharPointer(); !t.isEmpty();)
        if (sourceOf (t.getAndAdvance()) != 0)
            return false;
    return true;
}

juce::String FallbackFace::borrowedFamily (juce::juce_wchar c)
{
    const juce::ScopedLock sl (lock);
    const int source = sourceOf (c);
    return source > 0 ? faces[(size_t) source - 1].family : juce::String();
}

float FallbackFace::getStringWidth (const juce::String& text)
{
    const juce::ScopedLock sl (lock);
    if (allEmbedded (text))
        return embedded.typeface->getStringWidth (text);
    std::vector<std::pair<int, juce::String>> runs;
    splitIntoRuns (text, runs);
    float width = 0.0f;
    for (const auto& [source, run] : runs)
        width += (source == 0 ? embedded : faces[(size_t) source - 1]).typeface->getStringWidth (run);
    return width;
}

void FallbackFace::getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs,
                                      juce::Array<float>& xOffsets)
{
    const juce::ScopedLock sl (lock);
    if (allEmbedded (text))
    {
        embedded.typeface->getGlyphPositions (text, glyphs, xOffsets);
        return;
    }
    std::vector<std::pair<int, juce::String>> runs;
    splitIntoRuns (text, runs);

    xOffsets.add (0.0f);
    float x = 0.0f;
    for (const auto& [source, run] : runs)
    {
        juce::Array<int> runGlyphs;
        juce::Array<float> runOffsets;
        (source == 0 ? embedded : faces[(size_t) source - 1])
            .typeface->getGlyphPositions (run, runGlyphs, runOffsets);
        for (int i = 0; i < runGlyphs.size(); ++i)
        {
            glyphs.add (source == 0 ? runGlyphs[i] : (source << faceShift) | (runGlyphs[i] & glyphMask));
            xOffsets.add (x + runOffsets[i + 1]);
        }
        x += runOffsets[runGlyphs.size()];
    }
}

bool FallbackFace::getOutlineForGlyph (int glyphNumber, juce::Path& path)
{
    const juce::ScopedLock sl (lock);
    const int source = glyphNumber >> faceShift;
    if (source == 0)
        return embedded.typeface->getOutlineForGlyph (glyphNumber, path);
    auto* face = borrowedFace (source);
    return face != nullptr && face->typeface->getOutlineForGlyph (glyphNumber & glyphMask, path);
}

juce::EdgeTable* FallbackFace::getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform,
                                                     float fontHeight)
{
    const juce::ScopedLock sl (lock);
    const int source = glyphNumber >> faceShift;
    if (source == 0)
        return embedded.typeface->getEdgeTableForGlyph (glyphNumber, transform, fontHeight);
    auto* face = borrowedFace (source);
    return face != nullptr
               ? face->typeface->getEdgeTableForGlyph (glyphNumber & glyphMask, transform, fontHeight)
               : nullptr;
}
} // namespace quor::master
