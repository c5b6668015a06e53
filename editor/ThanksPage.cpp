/*
 * Turns a fixed table of credits into placed text items and paints them as a slow animation. A
 * resize runs build, which fills items with position, style and fade order and sets contentHeight,
 * from which the scroll range follows. While the page is shown, a timer advances elapsed and asks
 * for a repaint, and paint works out the light and the fades from elapsed, with scroll and hover
 * on top. showOver sets the bounds before it resets that state and starts the timer; close stops
 * the timer and then calls onClose.
 */
#include "editor/ThanksPage.h"

#include "ui/look/Legible.h"

#include <cmath>

namespace quor::thanks
{
// The table is built on the first call and lives until the program ends, so the reference stays
// valid. Row order is display order: names stand under the heading before them.
const std::vector<Entry>& entries()
{
    static const std::vector<Entry> table{
        { 4, "Maren",
          "For the long evenings spent listening to half-finished mixes and saying, kindly, which ones "
          "were not done yet" },
        { 0, "FAMILY", "" },
        { 1, "Ilse Vornholt", "" },
        { 1, "Per Vornholt", "" },
        { 1, "Jonte Vornholt", "" },
        { 1, "Aline Vornholt", "" },
        { 1, "Greta Sandvik", "" },
        { 1, "Oskar Sandvik", "" },
        { 1, "Liv Sandvik", "" },
        { 1, "Tamsin Orlow", "" },
        { 1, "Benedikt Orlow", "" },
        { 1, "Cora Lindqvist", "" },
        { 1, "Hannes Lindqvist", "" },
        { 1, "Mira Ekholm", "" },
        { 1, "Tove Ekholm", "" },
        { 1, "Arvid Ekholm", "" },
        { 1, "Selma Brandt", "" },
        { 1, "Konrad Brandt", "" },
        { 1, "Wilma Brandt", "" },
        { 1, "Ruben Feldmann", "" },
        { 1, "Nele Feldmann", "" },
        { 1, "Edda Kastner", "" },
        { 1, "Lorenz Kastner", "" },
        { 1, "Philine Kastner", "" },
        { 1, "Jaro Weiland", "" },
        { 1, "Frida Weiland", "" },
        { 1, "Anton Weiland", "" },
        { 1, "Runa Haberland", "" },
        { 1, "Till Haberland", "" },
        { 1, "Ida Haberland", "" },
        { 1, "Mats Oberg", "" },
        { 1, "Svea Oberg", "" },
        { 1, "Linus Oberg", "" },
        { 1, "Juna Oberg", "" },
        { 0, "FRIENDS", "" },
        { 1, "Dario Menzel", "" },
        { 1, "Katja Rossberg", "" },
        { 1, "Emil Thorsen", "" },
        { 1, "Yara Lenz", "" },
        { 1, "Niklas Auer", "" },
        { 1, "Paula Strehl", "" },
        { 1, "Jonas Kemmer", "" },
        { 1, "Lea Brucker", "" },
        { 1, "Milan Hofer", "" },
        { 1, "Sanna Rieck", "" },
        { 1, "Theo Wendland", "" },
        { 1, "Alma Gerlach", "" },
        { 1, "Vincent Pahl", "" },
        { 1, "Romy Seidel", "" },
        { 1, "Fynn Albers", "" },
        { 1, "Clara Ostrowski", "" },
        { 1, "Malte Jessen", "" },
        { 1, "Ronja Timm", "" },
        { 1, "Henrik Solberg", "" },
        { 1, "Elif Demirel", "" },
        { 0, "COMMUNITY", "" },
        { 1, "The Thursday listening circle", "" },
        { 1, "Everyone who sent a test mix", "" },
        { 1, "The beta testers", "" },
        { 0, "INSPIRATION", "" },
        { 1, "Night trains", "" },
        { 1, "Old tape machines", "" },
        { 1, "Quiet studios", "" },
        { 1, "Loud rehearsal rooms", "" },
        { 1, "The first record I wore out", "" },
        { 1, "Rain on a tin roof", "" },
        { 1, "Dams at dusk", "" },
        { 1, "Long drives", "" },
        { 1, "Patient teachers", "" },
        { 1, "Late radio", "" },
        { 1, "Lakes in winter", "" },
        { 1, "Small clubs", "" },
        { 1, "Borrowed headphones", "" },
        { 1, "Honest ears", "" },
        { 1, "Open windows", "" },
        { 1, "Cassette mixtapes", "" },
        { 1, "Harbour fog", "" },
        { 1, "Slow mornings", "" },
        { 1, "Everyone who kept asking how it sounds", "" },
        { 3, "Thanks to every ear that helped this sound right.",
          "Every setting in here was argued over by one of you." },
    };
    return table;
}

//==============================================================================
NameSpot::NameSpot() = default;
NameSpot::~NameSpot() = default;

void NameSpot::mouseUp (const juce::MouseEvent& e)
{
    // Right and ctrl clicks belong to popup menus, not to the credits.
    if (e.mods.isRightButtonDown() || e.mods.isCtrlDown() || e.mods.isPopupMenu())
        return;
    if (getLocalBounds().contains (e.getPosition()) && onClick)
        onClick();
}

//==============================================================================
namespace
{
// Height kept free for the footer hint. build, maxScroll and paint share it, so the fit, the
// scroll range and the hint agree on when the page scrolls.
constexpr float footerRoom = 30.0f;

juce::Colour baseColour (Page::Style style)
{
    switch (style)
    {
    case Page::Style::lead:
    case Page::Style::name:
        return juce::Colour (0xffdcd8cc);
    case Page::Style::note:
        return juce::Colour (0xff8a877e);
    case Page::Style::label:
        break;
    }
    return juce::Colour (0xff56544e);
}

// The lightest the page gets behind any text: its top colour under the centre of the light, on
// the light edge of a groove.
juce::Colour lightestBackground()
{
    // These three layers repeat the ground, light and groove colours of paint, and a change there
    // belongs here too, or the contrast is measured against the wrong ground. Red goes from 22 to
    // about 38 under the light and about 43 on the groove edge. withAlpha is needed because
    // 0xfff4dc by itself has alpha 0.
    return juce::Colour (0xff161615)
        .overlaidWith (juce::Colour (0xfff4dc).withAlpha ((juce::uint8) 0x12))
        .overlaidWith (juce::Colours::white.withAlpha ((juce::uint8) 0x06));
}
} // namespace

juce::Colour Page::faceColour (Style style, float brightness)
{
    const auto base = baseColour (style);
    // Only the brightness is scaled, so hue and saturation stay. For a name it is 220/255 = 0.86;
    // a factor of 1.25 would give 1.08 and is capped at 1.
    const auto face = juce::Colour::fromHSV (base.getHue(), base.getSaturation(),
                                             juce::jmin (1.0f, base.getBrightness() * brightness), 1.0f);
    // Engraved, but never below the contrast every other text of the program keeps.
    return quor::legible::reach (face, lightestBackground(), minContrast);
}

juce::Colour Page::footerColour()
{
    return quor::legible::reach (baseColour (Style::label), lightestBackground(), minContrast);
}

juce::Colour Page::backgroundBehindText()
{
    return lightestBackground();
}

Page::Page (const juce::String& productName) : name (productName)
{
    setWantsKeyboardFocus (true);
}

Page::~Page() = default;

juce::Font Page::engraved (float height, float kerning)
{
    return juce::Font (height, juce::Font::plain).withExtraKerningFactor (kerning);
}

float Page::maxScroll() const
{
    // With 700 of content in a height of 600 the range is 700 - 570 = 130; content that fits gives
    // 0.
    return juce::jmax (0.0f, contentHeight - ((float) getHeight() - footerRoom));
}

void Page::resized()
{
    build (entries());
}

// Lays the whole table out at size 17 and again at half a point less each time, until it fits
// above the footer or 11 is reached. Halves are exact in a float, so that is 13 passes at most. At
// 11 the content may stay taller than the page, and scrolling covers the rest.
void Page::build (const std::vector<Entry>& table)
{
    const float W = (float) getWidth(), H = (float) getHeight();
    if (W <= 0.0f || H <= 0.0f)
        return;
    const float textWidth = juce::jmin (1100.0f, W - 80.0f);
    const float left = (W - textWidth) / 2.0f;
    const float room = H - footerRoom;

    for (float F = 17.0f;; F -= 0.5f)
    {
        items.clear();
        // k shrinks the vertical gaps and the space between names along with the name font; the
        // small labels and notes keep their size. At F = 11 the gap of 30 becomes about 19.
        const float k = F / 17.0f;
        float y = 34.0f * k;
        float counter = 0.0f;

        auto add = [&] (const juce::String& text, juce::Font font, float height, Style style, float maxWidth)
        {
            const float width = maxWidth > 0.0f && maxWidth <= textWidth ? maxWidth : textWidth;
            items.push_back ({ text, font, { (W - width) / 2.0f, y, width, height }, style, counter });
            counter += 1.0f;
            y += height;
        };

        const auto nameFont = engraved (F, 0.1f);
        const float rowHeight = 1.75f * F, gap = 30.0f * k;
        std::vector<std::pair<juce::String, float>> row;
        float rowWidth = 0.0f;

        // A row can be centred only once its total width is known, so names wait in row until
        // flush places them. An empty row leaves y alone, so extra calls add no blank lines.
        auto flush = [&]
        {
            if (!row.empty())
            {
                float total = (float) (row.size() - 1) * gap;
                for (const auto& n : row)
                    total += n.second;
                float x = left + (textWidth - total) / 2.0f;
                for (const auto& [text, width] : row)
                {
                    items.push_back (
                        { text, nameFont, { x - 2.0f, y, width + 4.0f, rowHeight }, Style::name, counter });
                    counter += 1.0f;
                    x += width + gap;
                }
                y += rowHeight;
                row.clear();
            }
            rowWidth = 0.0f;
        };

        add ("THANK YOU", engraved (12.0f, 0.5f), 18.0f, Style::label, 0.0f);
        add (name + " exists because of these people.", engraved (11.5f, 0.05f), 18.0f, Style::note, 0.0f);
        y += 22.0f * k;

        for (const auto& entry : table)
        {
            // A plain juce::String from a char pointer expects ASCII, so the UTF-8 is decoded
            // explicitly.
            const auto text = juce::String::fromUTF8 (entry.text);
            const auto note = juce::String::fromUTF8 (entry.note);
            if (entry.kind == 1)
            {
                const auto upper = text.toUpperCase();
                const float width = nameFont.getStringWidthFloat (upper);
                // With a column of 920, a row of 800 and a name of 100, 800 + 30 + 100 = 930
                // starts a new row. A name wider than the column still gets a row to itself, since
                // an empty row is not flushed.
                if (!row.empty() && rowWidth + gap + width > textWidth)
                    flush();
                rowWidth += width + (row.empty() ? 0.0f : gap);
                row.emplace_back (upper, width);
                continue;
            }
            flush();
            if (entry.kind == 4)
            {
                add (text.toUpperCase(), engraved (2.1f * F, 0.22f), 2.6f * F, Style::lead, 0.0f);
                add (note, engraved (13.0f, 0.0f), note.length() < 91 ? 20.0f : 38.0f, Style::note, 600.0f);
            }
            else if (entry.kind == 0)
            {
                y += 18.0f * k;
                add (text, engraved (10.5f, 0.6f), 20.0f, Style::label, 0.0f);
                y += 8.0f * k;
            }
            else
            {
                y += 34.0f * k;
                add (text.toUpperCase(), engraved (1.15f * F, 0.16f), 1.9f * F, Style::lead, 0.0f);
                add (note, engraved (13.0f, 0.0f), 20.0f, Style::note, 600.0f);
            }
        }
        // Without this a table that ends in names would lose its last row.
        flush();
        contentHeight = y + 24.0f * k;
        baseSize = F;
        if (F <= 11.0f || contentHeight <= room)
            break;
    }

    // Spare height is split evenly: content of 500 in a room of 570 moves down by 35.
    if (room > contentHeight)
        for (auto& item : items)
            item.area.translate (0.0f, (room - contentHeight) / 2.0f);
    // A larger page can shorten the range, so the old position is clamped to it.
    scroll = juce::jlimit (0.0f, maxScroll(), scroll);
}

void Page::showOver (juce::Component& parent)
{
    if (getParentComponent() != &parent)
        parent.addChildComponent (this);
    // An onClose set earlier is kept; otherwise closing just hides the page, ready to be shown
    // again.
    if (!onClose)
        onClose = [this]
        {
            stopTimer();
            setVisible (false);
        };
    setBounds (parent.getLocalBounds());
    setVisible (true);
    scroll = 0.0f;
    elapsed = 0.0f;
    hover = -1;
    startTimer (33);
    // A component that is not on screen cannot take the keyboard focus, so focus is asked for only
    // while showing.
    toFront (isShowing());
    if (isShowing())
        grabKeyboardFocus();
}

void Page::close()
{
    stopTimer();
    if (onClose)
        onClose();
}

void Page::timerCallback()
{
    // The interval is read at each tick, so the step stays right after the switch to 66 ms. The
    // condition on 59 lets that switch happen once per showing.
    elapsed += (float) getTimerInterval() / 1000.0f;
    // Once the fade-ins are over only the light drifts: half the rate is enough.
    if (elapsed > 3.0f && getTimerInterval() <= 59)
        startTimer (66);
    repaint();
}

void Page::mouseMove (const juce::MouseEvent& e)
{
    int found = -1;
    // Item areas are in content coordinates: with scroll at 120, a pointer at y 50 is over content
    // at 170.
    const auto at = e.position.translated (0.0f, scroll);
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].style == Style::name && items[i].area.contains (at))
            found = (int) i;
    if (found != hover)
    {
        hover = found;
        repaint();
    }
}

void Page::mouseExit (const juce::MouseEvent&)
{
    if (hover >= 0)
    {
        hover = -1;
        repaint();
    }
}

void Page::mouseUp (const juce::MouseEvent&)
{
    close();
}

void Page::scrollBy (float delta)
{
    scroll = juce::jlimit (0.0f, maxScroll(), scroll + delta);
    repaint();
}

void Page::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    scrollBy (-wheel.deltaY * 160.0f);
}

bool Page::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
        return false;
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::returnKey || code == juce::KeyPress::escapeKey ||
        code == juce::KeyPress::spaceKey)
    {
        close();
        return true;
    }
    const struct
    {
        int code;
        float delta;
    } moves[] = { { juce::KeyPress::upKey, -120.0f },
                  { juce::KeyPress::downKey, 120.0f },
                  { juce::KeyPress::pageUpKey, -500.0f },
                  { juce::KeyPress::pageDownKey, 500.0f } };
    for (const auto& m : moves)
        if (code == m.code)
        {
            scrollBy (m.delta);
            return true;
        }
    return false;
}

void Page::paint (juce::Graphics& g)
{
    const float W = (float) getWidth(), H = (float) getHeight(), t = elapsed;

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff161615), 0.0f, 0.0f, juce::Colour (0xff0c0c0b),
                                             0.0f, H, false));
    g.fillAll();

    // The light swings between 8% and 92% of the width, with a full swing in about 90 seconds.
    const float lightX = (0.5f + 0.42f * std::sin (0.07f * t)) * W;
    const juce::Colour light (0xfff4dc);
    g.setGradientFill (juce::ColourGradient (light.withAlpha ((juce::uint8) 0x12), lightX, 0.35f * H,
                                             light.withAlpha ((juce::uint8) 0), lightX + 0.55f * W, 0.35f * H,
                                             true));
    g.fillAll();

    for (float f : { 0.25f, 0.5f, 0.75f })
    {
        // Rounded to a whole pixel so that the dark line and the light one beside it stay sharp
        // and read as a groove.
        const float x = std::round (W * f);
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x59));
        g.fillRect (x, 0.0f, 1.0f, H);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x06));
        g.fillRect (x + 1.0f, 0.0f, 1.0f, H);
    }

    for (size_t i = 0; i < items.size(); ++i)
    {
        const auto& item = items[i];
        const auto area = item.area.translated (0.0f, -scroll);
        if (area.getBottom() < 0.0f || area.getY() > H)
            continue;
        // Each item fades for 0.6 s and starts 0.018 s after the one before: order 50 begins at
        // 0.25 + 0.9 = 1.15 s and is full at 1.75 s.
        const float a = juce::jlimit (0.0f, 1.0f, (t - 0.25f - 0.018f * item.order) / 0.6f);
        if (a <= 0.0f)
            continue;

        // The factor runs from 0.86 at half a page width or more from the light to 1.06 right
        // under it; a hovered name gets 1.25 instead.
        float f = 0.86f +
                  0.2f * juce::jlimit (0.0f, 1.0f, 1.0f - std::abs (area.getCentreX() - lightX) / (W / 2.0f));
        if ((int) i == hover)
            f = 1.25f;
        const auto face = faceColour (item.style, f);

        const auto box = area.toNearestInt();
        g.setFont (item.font);
        auto draw = [&] (juce::Colour c, int dy)
        {
            g.setColour (c);
            g.drawFittedText (item.text, box.translated (0, dy), juce::Justification::centred, 3, 0.9f);
        };
        // A dark copy one pixel up and a faint light one pixel down give the engraved edge; the
        // face comes last to cover both.
        draw (juce::Colours::black.withAlpha (0.75f * a), -1);
        draw (juce::Colours::white.withAlpha (0.05f * a), 1);
        draw (face.withAlpha (a), 0);

        if (item.style == Style::label)
        {
            const float half = item.font.getStringWidthFloat (item.text) / 2.0f;
            const float cx = area.getCentreX(), cy = area.getCentreY();
            g.setColour (juce::Colour (0xff56544e).withAlpha (0.6f * a));
            g.fillRect (cx - half - 18.0f - 56.0f, cy, 56.0f, 1.0f);
            g.fillRect (cx + half + 18.0f, cy, 56.0f, 1.0f);
        }
    }

    g.setFont (juce::Font (10.0f));
    // The hint fades in between 1.5 s and 2.5 s. Its text names scrolling under the same condition
    // that makes maxScroll greater than 0.
    g.setColour (footerColour().withAlpha (juce::jlimit (0.0f, 1.0f, t - 1.5f)));
    g.drawText (contentHeight > H - footerRoom ? "SCROLL = MOVE   CLICK OR ESC = CLOSE"
                                               : "CLICK OR ESC = CLOSE",
                juce::Rectangle<float> (0.0f, H - 24.0f, W, 16.0f), juce::Justification::centred, true);
}
} // namespace quor::thanks
