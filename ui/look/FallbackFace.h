#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace quor::master
{
// An embedded typeface that borrows the characters it lacks from a system face. On Linux the
// framework draws a character missing from a face as that face's empty box; names from files
// (presets, templates) may be in any script. Text the embedded face can draw is laid out and
// drawn by it exactly as before; a character it lacks comes from the first installed face,
// preferred ones first, that has it, and stays a box when none has.
class FallbackFace : public juce::Typeface
{
public:
    explicit FallbackFace (juce::Typeface::Ptr embedded);
    ~FallbackFace() override;

    float getAscent() const override;
    float getDescent() const override;
    float getHeightToPointsFactor() const override;
    float getStringWidth (const juce::String& text) override;
    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs,
                            juce::Array<float>& xOffsets) override;
    bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override;
    juce::EdgeTable* getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform,
                                           float fontHeight) override;

    // Whether the embedded face has every character of the text (white space counts as had).
    bool covers (const juce::String& text);
    // The family of the system face that draws a character the embedded face lacks; empty when
    // the embedded face has it or no installed face does.
    juce::String borrowedFamily (juce::juce_wchar c);

    // Families tried first, in order, before any other installed family.
    static const juce::StringArray& preferredFamilies();

private:
    struct Face
    {
        juce::String family;
        juce::Typeface::Ptr typeface;
        juce::Path missing; // what the face draws for a character it lacks
    };

    // 0: the embedded face; k > 0: faces[k - 1]; -1: nobody has it.
    int sourceOf (juce::juce_wchar c);
    bool allEmbedded (const juce::String& text);
    int findSource (juce::juce_wchar c);
    static bool has (Face& face, juce::juce_wchar c);
    Face* faceAt (size_t index);
    Face* borrowedFace (int source);
    void splitIntoRuns (const juce::String& text, std::vector<std::pair<int, juce::String>>& runs);

    Face embedded;
    juce::StringArray families; // every installed family, preferred ones first; found on first need
    std::vector<Face> faces;    // made as they are tried
    static constexpr std::int16_t unknown = -2;
    std::array<std::int16_t, 0x800> lowSources; // the sources of the first characters, looked up often
    std::unordered_map<juce::juce_wchar, int> sources;
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FallbackFace)
};
} // namespace quor::master
