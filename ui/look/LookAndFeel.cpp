/*
 * Paints the interface's panels, buttons, sliders, dials, menus, tooltips and alerts in the
 * colours of the current skin, with separate shapes for skins that glow and those that don't. The
 * drawing code reads the palette afresh at each call, while colours the framework looks up by id
 * are copied by applyColours and stay as they were until it runs again. A dial can be drawn whole,
 * or as still and moving parts in two passes; dialStillKey tells when a kept image of the still
 * parts is out of date. Both work from DialShape, so the key and the drawing agree.
 */
#include "ui/look/LookAndFeel.h"

#include "ui/look/FallbackFace.h"
#include "ui/look/Legible.h"
#include "ui/look/WindowRenderer.h"

#include <BinaryData.h>

#include <cmath>

namespace quor::master
{
namespace
{
// Looked up at each call and not kept, so a change of skin shows at the next paint without telling
// this class.
const Palette& palette()
{
    return getPalette (currentSkin());
}

// Replaces the colour's alpha instead of scaling it: 0x40 gives 64 / 255, about a quarter,
// whatever the alpha was before.
juce::Colour alpha (juce::Colour c, int byte)
{
    return c.withAlpha ((juce::uint8) byte);
}

// Asked on every paint: named once, so a read does not look its name up in the string pool.
const juce::Identifier styleId ("style"), bipolarId ("bipolar");

// A component without the property yields an empty string, which matches none of the named styles
// and so gets the general look.
juce::String styleOf (const juce::Component& c)
{
    return c.getProperties()[styleId].toString();
}

// Angles are in radians, clockwise from straight up, as in the framework's arcs and rotary
// parameters. That is why x takes the sine and y, which grows downward, loses the cosine: angle 0
// lies above the centre, pi / 2 to its right.
juce::Point<float> onCircle (juce::Point<float> centre, float radius, float angle)
{
    return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
}

juce::Path arc (juce::Point<float> centre, float radius, float from, float to)
{
    juce::Path p;
    // The final true starts a new sub-path at the arc's first point; without it a line would run
    // there from the path's origin and be stroked too.
    p.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
    return p;
}

const juce::PathStrokeType roundStroke (float thickness)
{
    return { thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}

// The heading face of the glow skin, made on first use and kept until the framework shuts
// down. A plain function-local static would outlive JUCE's leak counters for the glyphs it
// caches and be reported as a leak at exit.
class DisplayFace : private juce::DeletedAtShutdown
{
public:
    static juce::Typeface::Ptr get()
    {
        // Nothing locks this check, so two threads making the first call together could each build
        // a face. Callers receive a counted reference, so a font still holding the face keeps it
        // alive after this object is deleted.
        if (instance == nullptr)
            instance = new DisplayFace();
        return instance->face;
    }

    // Clearing the pointer matters when the framework is shut down and started again in the same
    // process: the next get() then builds a new face instead of reading a deleted object.
    ~DisplayFace() override { instance = nullptr; }

private:
    DisplayFace()
        : face (new FallbackFace (juce::Typeface::createSystemTypefaceFor (
              BinaryData::SyncopateBold_ttf, (size_t) BinaryData::SyncopateBold_ttfSize)))
    {
    }

    juce::Typeface::Ptr face;
    static inline DisplayFace* instance = nullptr;
};
} // namespace

LookAndFeel::LookAndFeel()
{
    // Names from files may be in scripts Saira lacks: those characters come from a system face.
    saira = new FallbackFace (juce::Typeface::createSystemTypefaceFor (
        BinaryData::SairaCondensedSemiBold_ttf, (size_t) BinaryData::SairaCondensedSemiBold_ttfSize));
    // Also clears the framework's typeface cache, so default fonts resolve to Saira from now on.
    setDefaultSansSerifTypeface (saira);
    applyColours();
}

LookAndFeel::~LookAndFeel()
{
    saira = nullptr;
    // Fonts made from now on resolve the default face afresh instead of a cached Saira.
    juce::Typeface::clearTypefaceCache();
}

void LookAndFeel::applyColours()
{
    // setColour stores copies, so this has to run again after the skin changes, or menus, text
    // editors and alert windows keep the old skin's colours.
    const auto& p = palette();
    setColour (juce::ResizableWindow::backgroundColourId, p.bg);
    setColour (juce::PopupMenu::backgroundColourId, p.well);
    setColour (juce::PopupMenu::textColourId, p.text);
    // Menu headings are grey text on the menu's well: legible like every other dim caption.
    setColour (juce::PopupMenu::headerTextColourId, legible::reach (p.dim, p.well, 5.0f));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, p.accent);
    setColour (juce::PopupMenu::highlightedTextColourId, p.well);
    setColour (juce::TooltipWindow::backgroundColourId, p.well);
    setColour (juce::TooltipWindow::textColourId, p.text);
    setColour (juce::AlertWindow::backgroundColourId, p.panel);
    setColour (juce::AlertWindow::textColourId, p.text);
    setColour (juce::TextEditor::backgroundColourId, p.well);
    setColour (juce::TextEditor::textColourId, p.text);
    setColour (juce::TextEditor::outlineColourId, p.edge);
    setColour (juce::TextEditor::focusedOutlineColourId, p.accent);
    setColour (juce::TextButton::buttonColourId, p.face);
    setColour (juce::TextButton::textColourOffId, p.text);
    setColour (juce::BubbleComponent::backgroundColourId, p.well);
    setColour (juce::BubbleComponent::outlineColourId, p.raised);
}

//==============================================================================
FontOptions LookAndFeel::fontOptions (float size)
{
    // No typeface is named, so the framework's default sans serif is used. Heights below 14 are
    // raised to 14: requests for 10, 12.5 and 13.5 all come out the same size, and only requests
    // above 14 make a visible difference.
    return FontOptions().withHeight (juce::jmax (14.0f, size)).withKerningFactor (0.06f);
}

FontOptions LookAndFeel::headingOptions (float size)
{
    // Without glow a heading is ordinary text of the same size, including the floor of 14 that
    // fontOptions applies.
    if (!palette().glow)
        return fontOptions (size);

    // The display face is set at 0.72 of the asked size with its own, lower floor: 12.5 gives 9,
    // while 11 would give 7.92 and is raised to 8.658.
    return FontOptions()
        .withTypeface (DisplayFace::get())
        .withHeight (juce::jmax (0.72f * size, 8.658009f))
        .withKerningFactor (0.18f);
}

juce::Font LookAndFeel::font (float size)
{
    return fontOptions (size).toFont();
}

juce::Font LookAndFeel::heading (float size)
{
    return headingOptions (size).toFont();
}

void LookAndFeel::drawViewBackground (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto& p = palette();
    if (p.glow)
    {
        drawField (g, area, false);
        return;
    }
    g.setColour (p.well);
    g.fillRoundedRectangle (area, 8.0f);
    g.setColour (p.raised.brighter (0.1f));
    g.drawRoundedRectangle (0.5f, 0.5f, area.getWidth() - 1.0f, area.getHeight() - 1.0f, 8.0f, 1.0f);
}

void LookAndFeel::drawField (juce::Graphics& g, juce::Rectangle<float> area, bool hot)
{
    const auto& p = palette();
    if (p.glow)
    {
        // The field is see-through in this skin, so hovering makes it denser as well as
        // brightening its outline; the other skin hovers by a lighter fill alone.
        g.setColour (alpha (p.well, hot ? 0xf2 : 0xb2));
        g.fillRoundedRectangle (area, 3.0f);
        g.setColour (alpha (p.accent, hot ? 0x80 : 0x40));
        g.drawRoundedRectangle (area, 3.0f, 1.0f);
        return;
    }
    // Half the height as radius makes the ends full semicircles, whatever the height of the field.
    const float radius = area.getHeight() / 2.0f;
    g.setColour (hot ? p.face.brighter (0.08f) : p.face);
    g.fillRoundedRectangle (area, radius);
    g.setColour (p.raised.brighter (0.1f));
    g.drawRoundedRectangle (area, radius, 1.0f);
}

void LookAndFeel::drawPanel (juce::Graphics& g, juce::Rectangle<float> area, float radius,
                             const juce::String& title)
{
    const auto& p = palette();
    // Moved in by half a pixel so that a line one pixel wide fills whole pixels instead of
    // straddling two. The lower limit of 0 keeps a panel narrower than one pixel from getting a
    // negative size.
    const juce::Rectangle<float> inset (area.getX() + 0.5f, area.getY() + 0.5f,
                                        juce::jmax (0.0f, area.getWidth() - 1.0f),
                                        juce::jmax (0.0f, area.getHeight() - 1.0f));
    if (p.glow)
    {
        // This skin keeps its own corner radius of 3 and ignores the one passed in. At 0xeb the
        // fill is about 92 % opaque, so a little of what lies behind the panel shows through.
        g.setGradientFill (juce::ColourGradient::vertical (
            alpha (p.panel.brighter (0.06f), 0xeb), area.getY(), alpha (p.well, 0xeb), area.getBottom()));
        g.fillRoundedRectangle (area, 3.0f);
        g.setColour (alpha (p.accent, 0x24));
        g.drawRoundedRectangle (inset, 3.0f, 1.0f);

        const float x0 = inset.getX(), y0 = inset.getY(), x1 = inset.getRight(), y1 = inset.getBottom();
        const float arm = 12.0f;
        juce::Path brackets;
        // Each bracket is one stroke through three points, so the bend is a proper mitred join.
        // For a panel at 0, 0 the first runs from 0.5, 12.5 up to 0.5, 0.5 and on to 12.5, 0.5.
        auto corner = [&brackets] (float ax, float ay, float bx, float by, float cx, float cy)
        {
            brackets.startNewSubPath (ax, ay);
            brackets.lineTo (bx, by);
            brackets.lineTo (cx, cy);
        };
        corner (x0, y0 + arm, x0, y0, x0 + arm, y0);
        corner (x1 - arm, y0, x1, y0, x1, y0 + arm);
        corner (x0, y1 - arm, x0, y1, x0 + arm, y1);
        corner (x1 - arm, y1, x1, y1, x1, y1 - arm);
        g.setColour (alpha (p.accent, 0xa6));
        g.strokePath (brackets,
                      juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
    else
    {
        g.setColour (p.panel);
        g.fillRoundedRectangle (area, radius);
        g.setColour (p.raised);
        g.drawRoundedRectangle (inset, radius, 1.0f);
    }

    if (title.isEmpty())
        return;

    const float tx = area.getX() + 16.0f, ty = area.getY() + 10.0f;
    if (p.glow)
    {
        g.setColour (p.accent);
        // The square marker covers ty + 9 to ty + 13 and so sits in the middle of the 22 high
        // title row. The title starts 11 further right but is 249 wide, which ends it at tx + 260
        // as in the other skin.
        g.fillRect (tx, ty + 9.0f, 4.0f, 4.0f);
        g.setColour (alpha (p.text, 0xbf));
        g.setFont (heading (11.0f));
        g.drawText (title, juce::Rectangle<float> (tx + 11.0f, ty, 249.0f, 22.0f),
                    juce::Justification::centredLeft, true);
    }
    else
    {
        g.setColour (legible::reach (p.dim, p.panel, 5.0f));
        g.setFont (font (13.5f));
        g.drawText (title, juce::Rectangle<float> (tx, ty, 260.0f, 22.0f), juce::Justification::centredLeft,
                    true);
    }
}

// Used both to measure a tooltip and to draw it. The font and wrapping must stay common to the
// two, or the text would no longer fit the box worked out for it.
juce::TextLayout LookAndFeel::tooltipLayout (const juce::String& text, float maxWidth)
{
    juce::AttributedString s;
    s.setJustification (juce::Justification::topLeft);
    s.setWordWrap (juce::AttributedString::byWord);
    s.append (text, font (13.5f), palette().text);
    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (s, maxWidth);
    return layout;
}

//==============================================================================
void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                        bool highlighted, bool down)
{
    const auto& p = palette();
    const float w = (float) button.getWidth(), h = (float) button.getHeight();
    // Inset by half a pixel for a crisp outline: a 100 by 30 button gives a rectangle from 0.5 to
    // 99.5 across, whose one pixel line covers the outermost pixels without being cut off by the
    // button's bounds.
    const juce::Rectangle<float> r (0.5f, 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f));
    const auto style = styleOf (button);
    const bool toggled = button.getToggleState();

    if (style == "tab")
    {
        // A tab that is not selected has no background at all; its hover shows only in the text
        // colour chosen by drawButtonText.
        if (!toggled)
            return;
        if (p.glow)
        {
            // The halo is 32 wide against the bar's 24, so it spreads 4 past each end. It is drawn
            // first so that the bar lies on top of it.
            g.setColour (alpha (p.accent, 0x40));
            g.fillRoundedRectangle (w / 2.0f - 16.0f, h - 5.5f, 32.0f, 5.0f, 2.5f);
        }
        g.setColour (p.accent);
        if (p.glow)
            g.fillRoundedRectangle (w / 2.0f - 12.0f, h - 3.5f, 24.0f, 1.5f, 1.0f);
        else
            g.fillRoundedRectangle (w / 2.0f - 9.0f, h - 3.5f, 18.0f, 2.5f, 1.0f);
        return;
    }
    // A preset button is text only, and drawButtonText marks its hover with the accent colour.
    if (style == "preset")
        return;
    if (style == "icon")
    {
        // The toggle state is not shown for this style; the background answers only to hovering
        // and pressing.
        if (highlighted || down)
        {
            g.setColour (p.glow ? alpha (p.accent, 0x1f) : p.face);
            g.fillRoundedRectangle (r, (h - 1.0f) / 2.0f);
        }
        return;
    }

    // The second accent shows only while the button is on. An "acid" button that is off looks like
    // any other plain one.
    const auto c = style == "acid" ? p.accent2 : p.accent;
    if (!toggled)
        drawField (g, r, highlighted);
    else if (!p.glow)
    {
        g.setColour (c);
        g.fillRoundedRectangle (r, (h - 1.0f) / 2.0f);
    }
    else
    {
        g.setColour (alpha (c, 0x2e));
        g.fillRoundedRectangle (r, 3.0f);
        g.setColour (c);
        g.drawRoundedRectangle (r, 3.0f, 1.2f);
    }
}

void LookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool)
{
    const auto& p = palette();
    const auto style = styleOf (button);
    const bool toggled = button.getToggleState();
    // Dim text is lifted to a contrast of 5 against the panel, whichever surface the button itself
    // has drawn.
    const auto quiet = legible::reach (p.dim, p.panel, 5.0f);

    // The label has to match what drawButtonBackground put under it. A button that is on has a
    // solid accent fill without glow, hence the dark well colour for its text; with glow the fill
    // is a faint tint, so the text takes the accent itself.
    juce::Colour c;
    if (style == "tab")
        c = toggled ? p.text : highlighted ? alpha (p.text, 0xcc) : quiet;
    else if (style == "icon")
        c = highlighted ? p.text : quiet;
    else if (style == "preset")
        c = highlighted ? p.accent : p.text;
    else if (toggled)
        c = p.glow ? (style == "acid" ? p.accent2 : p.accent) : p.well;
    else
        c = highlighted ? p.text : quiet;

    // Checked after the styles so that being disabled overrides hover and toggle colours alike.
    // The mix and its contrast floor of 3 are the ones Knob::shownTextColour uses for a disabled
    // knob; change both together to keep them alike.
    if (!button.isEnabled())
    {
        c = p.dim.withAlpha ((juce::uint8) 255).interpolatedWith (p.panel, 0.35f);
        if (legible::contrast (c, p.panel) < 3.0f)
            c = legible::reach (c, p.panel, 3.0f);
    }

    // The font floor turns 12.5 into 14 here. A tab in the glow skin goes through heading instead
    // and ends up at 9 in the wider display face.
    juce::Font f = font (12.5f);
    if (style == "tab")
        f = p.glow ? heading (12.5f) : heading (15.0f);
    else if (style == "preset")
        f = font (16.5f);
    else if (style == "icon")
        f = font (16.0f);

    g.setFont (f);
    g.setColour (c);
    g.drawText (button.getButtonText(), 0, 0, button.getWidth(), button.getHeight(),
                juce::Justification::centred, true);
}

void LookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto& p = palette();
    g.fillAll (p.well);
    g.setColour (p.glow ? alpha (p.accent, 0x4c) : p.raised);
    g.drawRect (0, 0, width, height, 1);
}

juce::Font LookAndFeel::getPopupMenuFont()
{
    return font (15.0f);
}

int LookAndFeel::getPopupMenuBorderSize()
{
    return 4;
}

void LookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                    float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    const auto& p = palette();
    const float cy = (float) y + (float) height / 2.0f;
    const float t = p.glow ? 2.0f : 3.0f;
    // Judged by the range itself, unlike a dial, which is told by its "bipolar" property.
    const bool bipolar = slider.getMinimum() < 0.0;

    g.setColour (p.edge);
    g.fillRoundedRectangle ((float) x, cy - t / 2.0f, (float) width, t, t / 2.0f);

    // The fill starts at the middle of the track for a two-sided range and at its left end
    // otherwise. With x 10 and width 200 the middle is 110; a handle at 60 then gives a fill from
    // 60 with a span of 50.
    const float s = bipolar ? (float) x + (float) width / 2.0f : (float) x;
    const float from = juce::jmin (s, sliderPos), span = std::abs (sliderPos - s);

    if (p.glow)
    {
        // The halo reaches 3 pixels beyond the track above and below, and is painted before the
        // fill so as not to tint it.
        g.setColour (alpha (p.accent, 0x33));
        g.fillRoundedRectangle (from, cy - t / 2.0f - 3.0f, span, t + 6.0f, 3.0f);
        if (bipolar)
        {
            g.setColour (p.dim);
            g.fillRect (s - 0.5f, cy - 5.0f, 1.0f, 10.0f);
        }
    }
    g.setColour (p.accent);
    g.fillRoundedRectangle (from, cy - t / 2.0f, span, t, t / 2.0f);

    g.setColour (p.text);
    if (p.glow)
        g.fillRect (sliderPos - 1.5f, cy - 6.0f, 3.0f, 12.0f);
    else
        g.fillEllipse (sliderPos - 4.5f, cy - 4.5f, 9.0f, 9.0f);
}

namespace
{
// Where a dial's parts lie and which of its ticks are lit, for its paint and for the key of
// its still parts alike.
struct DialShape
{
    // The box leaves 2 pixels free on each side, so a 58 pixel dial has a size of 54 and counts as
    // small; it takes more than 60 pixels to be big. With angles from 1.25 pi to 2.75 pi, a
    // proportion of 0.5 puts the pointer at 2 pi, straight up.
    DialShape (juce::Rectangle<int> area, float proportion, float start, float end,
               const juce::Slider& slider)
        : box ((float) area.getX() + 2.0f, (float) area.getY() + 2.0f,
               (float) juce::jmax (0, area.getWidth() - 4), (float) juce::jmax (0, area.getHeight() - 4)),
          centre (box.getCentre()), size (juce::jmin (box.getWidth(), box.getHeight())), R (size / 2.0f),
          big (size > 56.0f), enabled (slider.isEnabled()), from (start),
          to (start + proportion * (end - start)), until (end), hover (slider.isMouseOverOrDragging())
    {
        const bool bipolar = (bool) slider.getProperties()[bipolarId];
        // A two-sided dial fills from its middle angle. At a quarter of the travel from 1.25 pi to
        // 2.75 pi the pointer is at 1.625 pi, so lo is 1.625 pi and hi is 2 pi.
        const float a0 = bipolar ? (start + end) / 2.0f : start;
        lo = juce::jmin (a0, to);
        hi = juce::jmax (a0, to);
        // Below a hundredth of a radian no span is drawn, since the rounded stroke ends would
        // leave a blob at the resting point.
        hasSpan = std::abs (to - a0) > 0.01f;
    }

    // Counts the gaps, not the marks: loops run up to and including this number, giving 37 or 25
    // marks. Both counts are multiples of 12, so the first, middle and last marks fall on the
    // longer ones drawn every sixth step.
    int ticks() const noexcept { return big ? 36 : 24; }
    float tickAngle (int i) const noexcept { return from + (float) i * (until - from) / (float) ticks(); }
    bool lit (int i) const noexcept
    {
        // The small tolerance keeps a tick lit when the pointer stands exactly on it and rounding
        // puts the two angles slightly apart. A two-sided dial at rest therefore still lights its
        // middle tick.
        const float a = tickAngle (i);
        return enabled && lo - 0.001f <= a && a <= hi + 0.001f;
    }

    // The constructor's initialisers run in the order of these declarations: centre and size are
    // worked out from box, and R and big from size. Moving box or size below them would make them
    // read values not yet set.
    juce::Rectangle<float> box;
    juce::Point<float> centre;
    float size, R;
    bool big, enabled;
    float from, to, until, lo = 0.0f, hi = 0.0f;
    bool hasSpan = false, hover;
};

LookAndFeel::DialParts partsOf (const juce::Slider& slider)
{
    return (LookAndFeel::DialParts) (int) slider.getProperties().getWithDefault (LookAndFeel::dialPartsId, 0);
}
} // namespace

// Shared with Knob::paintDial, which sets this property just before a pass over the dial and
// removes it right after.
const juce::Identifier LookAndFeel::dialPartsId ("dialParts");

juce::int64 LookAndFeel::dialStillKey (juce::Slider& slider)
{
    // Uses the slider's own bounds, angles and proportion, so that the shape is the one
    // drawRotarySlider gets when the dial fills the slider.
    const auto rotary = slider.getRotaryParameters();
    const DialShape d (slider.getLocalBounds(), (float) slider.valueToProportionOfLength (slider.getValue()),
                       rotary.startAngleRadians, rotary.endAngleRadians, slider);
    // The glow skin's still parts hold the ticks, lit or not: one bit each (37 at most).
    juce::uint64 key = 0;
    // The key changes only when the pointer passes a tick, not with each small movement. A small
    // one-sided dial at half travel has ticks 0 to 12 lit, which gives 0x1fff. Without glow the
    // value does not enter the key, as no still part depends on it.
    if (palette().glow)
        for (int i = 0; i <= d.ticks(); ++i)
            key |= (d.lit (i) ? 1ull : 0ull) << i;
    key |= (juce::uint64) (d.hover ? 1 : 0) << 40 | (juce::uint64) (d.enabled ? 1 : 0) << 41;
    // Width starts at bit 44 and height at bit 54, above the ticks and the two flags, so sizes
    // below 1024 do not run into each other.
    key ^= (juce::uint64) (juce::uint32) slider.getWidth() << 44 ^
           (juce::uint64) (juce::uint32) slider.getHeight() << 54;
    return (juce::int64) key;
}

void LookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                    float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                                    juce::Slider& slider)
{
    // The still parts (ticks, track, disc) never overlap the moving ones (span, pointer), so a
    // dial drawn as its still parts and then its moving parts is the dial drawn at once.
    const auto parts = partsOf (slider);
    // Written as "not the other one" so that any value other than these two draws both parts in a
    // single pass.
    const bool still = parts != DialParts::moving, moving = parts != DialParts::still;
    const auto& p = palette();
    const DialShape d ({ x, y, width, height }, sliderPosProportional, rotaryStartAngle, rotaryEndAngle,
                       slider);
    const auto centre = d.centre;
    const float R = d.R;
    const bool big = d.big;
    // A disabled dial keeps its span but in the dim colour, while DialShape::lit turns its ticks
    // off.
    const auto v = d.enabled ? p.accent : p.dim;

    if (p.glow)
    {
        const float r2 = big ? R - 11.0f : R - 9.0f;
        if (still)
        {
            for (int i = 0; i <= d.ticks(); ++i)
            {
                const float a = d.tickAngle (i);
                g.setColour (d.lit (i) ? alpha (p.accent, 0xe6) : p.edge.brighter (0.25f));
                const auto outer = onCircle (centre, R - 1.0f, a);
                // Marks start 1 pixel inside the rim and are 5 long at every sixth step, 3 long
                // between.
                const auto inner = onCircle (centre, R - (i % 6 == 0 ? 6.0f : 4.0f), a);
                g.drawLine ({ outer, inner }, 1.2f);
            }
            g.setColour (p.edge);
            g.strokePath (
                arc (centre, r2, rotaryStartAngle, rotaryEndAngle),
                juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        }
        if (moving && d.hasSpan)
        {
            const auto span = arc (centre, r2, d.lo, d.hi);
            // A wide faint stroke under a narrow solid one gives the glow along the same arc.
            g.setColour (alpha (v, 0x2e));
            g.strokePath (span, roundStroke (big ? 9.0f : 7.0f));
            g.setColour (v);
            g.strokePath (span, roundStroke (big ? 2.5f : 2.0f));
        }

        // The disc stays clear of the span's halo: in a big dial the halo reaches 4.5 inside r2
        // and the disc begins 8 inside, in a small one 3.5 and 6. That lets a kept image hold the
        // disc while the span is drawn over it later. Keep this gap when changing stroke widths.
        const float r3 = big ? r2 - 8.0f : r2 - 6.0f;
        if (still)
        {
            const auto disc = juce::Rectangle<float> (2.0f * r3, 2.0f * r3).withCentre (centre);
            g.setColour (alpha (p.well, 0xe6));
            g.fillEllipse (disc);
            g.setColour (alpha (p.accent, d.hover ? 0x99 : 0x40));
            g.drawEllipse (disc, 1.0f);
        }
        if (moving)
        {
            const float dot = big ? 5.0f : 4.0f;
            g.setColour (d.enabled ? p.text : alpha (p.text, 0x66));
            // On a 58 pixel dial R is 27, r2 18 and r3 12, so the dot's centre runs at 9.6 and its
            // edge at 11.6, just within the disc.
            g.fillEllipse (juce::Rectangle<float> (dot, dot).withCentre (onCircle (centre, 0.8f * r3, d.to)));
        }
        return;
    }

    const float t = big ? 3.0f : 2.0f;
    const float rt = R - 1.5f;
    if (still)
    {
        g.setColour (p.edge);
        g.strokePath (arc (centre, rt, rotaryStartAngle, rotaryEndAngle), roundStroke (t));
    }
    if (moving && d.hasSpan)
    {
        g.setColour (v);
        g.strokePath (arc (centre, rt, d.lo, d.hi), roundStroke (t));
    }

    // The disc keeps a gap to the track. On a 58 pixel dial the track runs at radius 25.5 with a
    // width of 2, its inner edge at 24.5, and the disc ends at 21; the pointer then reaches from
    // 7.35 to 17.85.
    const float rb = R - t - 4.0f;
    if (still)
    {
        const auto disc = juce::Rectangle<float> (2.0f * rb, 2.0f * rb).withCentre (centre);
        g.setGradientFill (juce::ColourGradient::vertical (p.face.brighter (d.hover ? 0.18f : 0.1f),
                                                           disc.getY(), p.well, disc.getBottom()));
        g.fillEllipse (disc);
        g.setColour (p.raised.brighter (0.15f));
        g.drawEllipse (disc.reduced (0.5f), 1.0f);
    }
    if (moving)
    {
        g.setColour (alpha (p.text, d.enabled ? 0xf2 : 0x66));
        g.drawLine ({ onCircle (centre, 0.35f * rb, d.to), onCircle (centre, 0.85f * rb, d.to) },
                    big ? 2.5f : 1.8f);
    }
}

juce::Rectangle<int> LookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                    juce::Rectangle<int> parentArea)
{
    const auto layout = tooltipLayout (tipText, 300.0f);
    // The margins are 11 on each side and 8 above and below, and drawTooltip takes the same
    // amounts off again. Rounding up matters: text 180.4 wide gives a box of 203, which leaves 181
    // to draw in, never less than was measured.
    const int w = (int) std::ceil (layout.getWidth()) + 22;
    const int h = (int) std::ceil (layout.getHeight()) + 16;
    // The box opens toward the roomier side of the cursor. In a parent from 0 to 800 with the
    // cursor at 600, a box 203 wide starts at 385 and ends at 588, 12 short of the cursor.
    const int x = screenPos.x > parentArea.getX() + parentArea.getWidth() / 2 ? screenPos.x - (w + 12)
                                                                              : screenPos.x + 16;
    const int y = screenPos.y > parentArea.getY() + parentArea.getHeight() / 2 ? screenPos.y - (h + 8)
                                                                               : screenPos.y + 20;
    // Pushes the box back inside the parent, and shrinks it if the parent is smaller; drawTooltip
    // then wraps the text to the reduced width.
    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

void LookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto& p = palette();
    const float radius = p.glow ? 3.0f : 6.0f;
    const float w = (float) width, h = (float) height;
    g.setColour (alpha (p.well, 0xf7));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, radius);
    g.setColour (p.glow ? alpha (p.accent, 0x80) : p.raised.brighter (0.2f));
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f), radius,
                            1.0f);
    tooltipLayout (text, w - 22.0f)
        .draw (g, { 11.0f, 8.0f, juce::jmax (0.0f, w - 22.0f), juce::jmax (0.0f, h - 16.0f) });
}

void LookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&,
                                juce::TextLayout& textLayout)
{
    const auto& p = palette();
    const auto bounds = alert.getLocalBounds().toFloat();
    // Asked of the window and not of the palette, so colours set on a single alert are respected.
    // The icon below takes its colours straight from the palette.
    g.setColour (alert.findColour (juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds.reduced (1.0f), 4.0f);
    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    g.drawRoundedRectangle (bounds.reduced (1.0f), 4.0f, 2.0f);

    // The window keeps 80 pixels left of the text for an icon, whatever its size.
    int iconSpace = 0;
    if (const auto type = alert.getAlertType(); type != juce::MessageBoxIconType::NoIcon)
    {
        const auto area =
            juce::Rectangle<int> (alertIconLeft, alertIconTop, alertIconSize, alertIconSize).toFloat();
        g.setColour (p.accent);
        if (type == juce::MessageBoxIconType::WarningIcon)
        {
            juce::Path shape;
            shape.addTriangle (area.getCentreX(), area.getY(), area.getRight(), area.getBottom(), area.getX(),
                               area.getBottom());
            g.fillPath (shape.createPathWithRoundedCorners (3.0f));
            // The "!" as a bar and a dot: crisp at this size in either face.
            const float w = area.getWidth(), x = area.getCentreX(), y = area.getY();
            g.setColour (p.panel);
            // The bar runs from 0.34 to 0.70 of the icon's height and the dot from 0.76 to 0.89,
            // which leaves a gap of 0.06 between them.
            g.fillRoundedRectangle (x - 0.055f * w, y + 0.34f * w, 0.11f * w, 0.36f * w, 0.05f * w);
            g.fillEllipse (x - 0.065f * w, y + 0.76f * w, 0.13f * w, 0.13f * w);
        }
        else
        {
            g.fillEllipse (area);
            g.setColour (p.panel);
            g.setFont (font (area.getHeight() * 0.7f));
            // Any type other than warning or info gets the question mark.
            g.drawText (type == juce::MessageBoxIconType::InfoIcon ? "i" : "?", area,
                        juce::Justification::centred, false);
        }
        iconSpace = 80;
    }

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    // The window has already broken the text into lines, so this rectangle places the layout and
    // does not wrap it again.
    textLayout.draw (g, juce::Rectangle<int> ((int) bounds.getX() + 1 + iconSpace, 30,
                                              (int) bounds.getWidth() - 2,
                                              (int) bounds.getHeight() - getAlertWindowButtonHeight() - 22)
                            .toFloat());
}

std::unique_ptr<juce::LowLevelGraphicsContext>
LookAndFeel::createGraphicsContext (const juce::Image& target, juce::Point<int> origin,
                                    const juce::RectangleList<int>& clip)
{
    // The framework calls this for a context that paints into an image, and the caller owns the
    // renderer it gets back.
    return std::make_unique<WindowRenderer> (target, origin, clip);
}
} // namespace quor::master
