// The pad panel's structure: children, refresh from the engine, layout, timer and keys.
#include "ui/pad/PadPanel.h"

#include "ui/look/HistoryPanel.h"

#include <algorithm>

namespace quor::pad
{
namespace
{
juce::String slotLetter (bool corners, int slot)
{
    return corners ? cornerLetter (slot) : axisLetter (slot);
}

void setTextIfChanged (juce::Button& b, const juce::String& text)
{
    if (b.getButtonText() != text)
        b.setButtonText (text);
}

// Cuts from a rectangle, clamped to what is left of it.
juce::Rectangle<int> takeTop (juce::Rectangle<int>& r, int amount)
{
    return r.removeFromTop (juce::jlimit (0, r.getHeight(), amount));
}
juce::Rectangle<int> takeLeft (juce::Rectangle<int>& r, int amount)
{
    return r.removeFromLeft (juce::jlimit (0, r.getWidth(), amount));
}
juce::Rectangle<int> takeRight (juce::Rectangle<int>& r, int amount)
{
    return r.removeFromRight (juce::jlimit (0, r.getWidth(), amount));
}
juce::Rectangle<int> shrink (juce::Rectangle<int> r, int dx, int dy)
{
    return r.reduced (juce::jmin (dx, r.getWidth() / 2), juce::jmin (dy, r.getHeight() / 2));
}

// Joins boxes that cost little more painted together than apart, as the window copies each
// box to the screen on its own: a frame sends a few boxes, none of them much larger than needed.
std::vector<juce::Rectangle<int>> fewBoxes (std::vector<juce::Rectangle<int>> boxes)
{
    constexpr juce::int64 slack = 1024; // pixels worth one more box
    auto area = [] (juce::Rectangle<int> r) { return (juce::int64) r.getWidth() * r.getHeight(); };
    boxes.erase (std::remove_if (boxes.begin(), boxes.end(), [] (auto r) { return r.isEmpty(); }),
                 boxes.end());
    for (bool joined = true; joined;)
    {
        joined = false;
        for (size_t i = 0; i < boxes.size() && !joined; ++i)
            for (size_t j = i + 1; j < boxes.size() && !joined; ++j)
            {
                const auto both = boxes[i].getUnion (boxes[j]);
                if (area (both) <= area (boxes[i]) + area (boxes[j]) + slack)
                {
                    boxes[i] = both;
                    boxes.erase (boxes.begin() + (std::ptrdiff_t) j);
                    joined = true;
                }
            }
    }
    return boxes;
}
} // namespace

Panel::Panel (Engine& e, Style style, MidiMenu midiMenu, Status statusFn)
    : engine (e), padStyle (std::move (style)), onMidiMenu (std::move (midiMenu)),
      onStatus (std::move (statusFn))
{
    confirmReplace = [this] (const juce::String& name, std::function<void (bool)> answer)
    { askBeforeReplacing (name, std::move (answer)); };
    if (auto* um = engine.apvts.undoManager)
        wheelBurst =
            std::make_unique<quor::master::ui::WheelBurst> (*um, [this] { (void) engine.apvts.copyState(); });
    for (int i = 0; i < 4; ++i)
    {
        targetButtons[i].onClick = [this, i] { showTargetMenu (i); };
        addAndMakeVisible (targetButtons[i]);
        signButtons[i].setTooltip ("+ pulls this corner's control up as the dot comes near, - pulls it down");
        signButtons[i].onClick = [this, i] { flipSign (i); };
        addChildComponent (signButtons[i]);
    }

    const struct
    {
        juce::TextButton* button;
        const char* tip;
        std::function<void()> click;
    } buttons[] = {
        { &onButton, "The pad ON / OFF (OFF: moving it changes nothing; every setting stays)",
          [this] { toggleOn(); } },
        { &modeButton,
          "AXES: X, Y, Z and W each move one control.  CORNERS: W X Y Z are four corners; the dot blends "
          "them",
          [this] { toggleMode(); } },
        { &holdButton, "HOLD off: let go and the controls spring back.  On: they stay where you leave them",
          [this] { toggleHold(); } },
        { &resetButton,
          "RESET: the dot back to the middle, Z and W to 0, DRIVE off (the targets stay; UNDO takes it back)",
          [this] { reset(); } },
        { &templatesButton, "TEMPLATES: ready-made pad setups, and yours (SAVE THIS PAD AS A TEMPLATE)",
          [this] { showTemplates(); } },
        { &closeButton, "Close the pad (ESC). It keeps working: MIDI and the DAW still move it",
          [this]
          {
              if (onClose != nullptr)
                  onClose();
          } },
        { &driveButton,
          "DRIVE: the dot moves by itself in a shape, in time with the song. Touch the pad: your hand takes "
          "over; let go and the drive carries on from there",
          [this] { toggleDrive(); } },
        { &shapeButton,
          "The shape the dot draws: CIRCLE, FIGURE 8, SWEEP, BOUNCE, SQUARE (corner to corner), DRIFT "
          "(wanders)",
          [this]
          {
              showChoice (shapeButton, "DRIVE SHAPE", 6, engine.driveShape(), driveShapeName,
                          [this] (int v) { chooseShape (v); });
          } },
        { &rateButton, "How long one turn of the shape takes, in time with the tempo: 1/4 note .. 8 bars",
          [this]
          {
              showChoice (rateButton, "ONE TURN TAKES", 6, engine.driveRate(), driveRateName,
                          [this] (int v) { chooseRate (v); });
          } },
    };
    for (const auto& b : buttons)
    {
        b.button->setTooltip (b.tip);
        b.button->onClick = b.click;
        addAndMakeVisible (*b.button);
    }

    sizeSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    sizeSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    sizeSlider.setRange (0.1, 1.0, 0.0);
    sizeSlider.setTooltip ("DRIVE SIZE: how far the shape reaches from where the dot was");
    sizeSlider.onDragStart = [this]
    {
        sizeDragging = true;
        openStep ("PAD  SIZE");
    };
    sizeSlider.onDragEnd = [this] { sizeDragging = false; };
    sizeSlider.onValueChange = [this]
    {
        if (!sizeDragging)
            openStep ("PAD  SIZE");
        engine.set ("size", juce::jlimit (0.1, 1.0, sizeSlider.getValue()));
        repaint();
    };
    addAndMakeVisible (sizeSlider);

    setWantsKeyboardFocus (true);
    // Opaque, so the window does not paint the page under the panel again each time the dot
    // moves (DRIVE moves it on every tick); the frame's layer keeps the page faintly showing.
    setOpaque (true);
    refresh();
    startTimer (33);
}

Panel::~Panel()
{
    stopTimer();
    // Closed while a hand holds the pad: the pad parameters' gestures end here, the targets'
    // touch times out in the engine as after any other move.
    if (engine.held)
    {
        engine.held = false;
        for (auto* p : engine.padParams)
            if (p != nullptr)
                p->endChangeGesture();
    }
}

void Panel::status (const juce::String& text)
{
    if (onStatus != nullptr && text.isNotEmpty())
        onStatus (text);
}

float Panel::padValue (int slot) const
{
    auto* p = engine.padParams[slot];
    return p != nullptr ? p->getValue() : 0.0f;
}

juce::String Panel::targetName (int index) const
{
    auto* p = engine.candidate (index);
    if (p == nullptr)
        return "-";
    // Read on every tick and frame while DRIVE runs; a parameter's name never changes.
    names.resize ((size_t) engine.numCandidates());
    auto& name = names[(size_t) index];
    if (name.isEmpty())
        name = p->getName (40).toUpperCase();
    return name;
}

void Panel::refresh()
{
    updateControls();
    shown = readShown();
    shownParts = movingParts (shown);
    repaint();
}

Panel::Controls Panel::readControls()
{
    Controls c;
    c.corners = engine.isCorners();
    c.on = engine.isOn();
    c.hold = engine.isHold();
    c.drive = engine.isDriveOn();
    for (int i = 0; i < 4; ++i)
    {
        c.targets[i] = engine.target (i);
        c.down[i] = engine.cornerDown (i);
    }
    c.shape = engine.driveShape();
    c.rate = engine.driveRate();
    c.size = engine.driveSize();
    c.templateName = engine.templateName();
    return c;
}

bool Panel::Controls::operator== (const Controls& o) const
{
    return corners == o.corners && on == o.on && hold == o.hold && drive == o.drive &&
           std::equal (std::begin (down), std::end (down), std::begin (o.down)) &&
           std::equal (std::begin (targets), std::end (targets), std::begin (o.targets)) &&
           shape == o.shape && rate == o.rate && size == o.size && templateName == o.templateName;
}

bool Panel::updateControls()
{
    // The same settings read the same: no text to build again, no line to repaint.
    auto controls = readControls();
    if (shownControls == controls)
        return false;
    shownControls = std::move (controls);
    const auto& c = *shownControls;

    const bool corners = c.corners;
    for (int i = 0; i < 4; ++i)
    {
        const auto letter = slotLetter (corners, i);
        setTextIfChanged (targetButtons[i], letter + "   " + targetName (c.targets[i]));
        targetButtons[i].setTooltip ("What " + letter +
                                     " moves (click to choose; MIDI LEARN is in the same menu)");
        signButtons[i].setVisible (corners);
        setTextIfChanged (signButtons[i], c.down[i] ? "-" : "+");
    }
    setTextIfChanged (onButton, c.on ? "ON" : "OFF");
    onButton.setToggleState (c.on, juce::dontSendNotification);
    setTextIfChanged (modeButton, corners ? "CORNERS" : "AXES");
    holdButton.setToggleState (c.hold, juce::dontSendNotification);
    setTextIfChanged (driveButton, c.drive ? "DRIVE ON" : "DRIVE");
    driveButton.setToggleState (c.drive, juce::dontSendNotification);
    setTextIfChanged (shapeButton, driveShapeName (c.shape));
    setTextIfChanged (rateButton, driveRateName (c.rate));
    sizeSlider.setValue (c.size, juce::dontSendNotification);
    bool relaid = false;
    if (corners != wasCorners)
    {
        wasCorners = corners;
        resized();
        relaid = true;
    }
    // The buttons repaint themselves when their text or state changes; the panel's own lines
    // need a repaint of the whole panel only when they read differently.
    const auto lines = headerLine() + "\n" + sizeText();
    const bool linesChanged = lines != drawnLines;
    drawnLines = lines;
    return relaid || linesChanged;
}

void Panel::resized()
{
    auto area = shrink (getLocalBounds(), 12, 12);
    auto header = takeTop (area, 24);
    takeTop (area, 6);
    closeButton.setBounds (shrink (takeRight (header, 64), 0, 1));

    auto left = takeLeft (area, 196);
    for (int i = 0; i < 4; ++i)
    {
        auto row = shrink (takeTop (left, 28), 0, 2);
        if (wasCorners)
        {
            auto sign = takeRight (row, 28);
            takeLeft (sign, 3);
            signButtons[i].setBounds (sign);
        }
        targetButtons[i].setBounds (row);
    }
    takeTop (left, 8);
    auto switches = shrink (takeTop (left, 26), 0, 2);
    const int quarter = left.getWidth() / 4;
    for (auto* b : { &onButton, &modeButton, &holdButton })
        b->setBounds (shrink (takeLeft (switches, quarter), 1, 0));
    resetButton.setBounds (shrink (switches, 1, 0));
    templatesButton.setBounds (shrink (shrink (takeTop (left, 26), 0, 2), 1, 0));

    auto right = takeRight (area, 128);
    takeRight (area, 10);
    takeLeft (area, 10);
    padArea = area;

    driveButton.setBounds (takeTop (right, 30));
    takeTop (right, 6);
    shapeButton.setBounds (takeTop (right, 24));
    takeTop (right, 4);
    rateButton.setBounds (takeTop (right, 24));
    takeTop (right, 22);
    sizeSlider.setBounds (takeTop (right, 22));
    // The whole panel is repainted now, its moving parts where the new layout puts them.
    shownParts = movingParts (shown);
}

void Panel::timerCallback()
{
    // A trail point still fading changes the picture on every tick; a faded one no more. The
    // points drawn before this tick are repainted with the live ones, so the last to fade goes.
    std::array<bool, 32> trailChanged{};
    bool fading = false;
    for (size_t i = 0; i < trailChanged.size(); ++i)
    {
        auto& t = trail[i];
        trailChanged[i] = t.age < 1.0f;
        fading = fading || t.age < 1.0f;
        t.age = juce::jmin (t.age + 0.04f, 1.0f);
    }
    const juce::Point<float> dot (padValue (0), padValue (1));
    if (dot != lastDot)
    {
        lastDot = dot;
        trail[trailHead] = { dot.x, dot.y, 0.0f };
        trailChanged[(size_t) trailHead] = true;
        trailHead = (trailHead + 1) % 32;
    }

    // DRIVE counts a change on every move of the dot: what the controls show is brought up to
    // date, but only the pad is repainted unless the panel's own lines changed.
    const auto now = readShown();
    bool padChanged = !now.sameMoves (shown) || !now.sameSettings (shown);
    if (engine.changeCounter != seenChanges)
    {
        seenChanges = engine.changeCounter;
        if (updateControls())
        {
            shown = now;
            shownParts = movingParts (shown);
            repaint();
            return;
        }
        padChanged = true;
    }
    if (padChanged || fading)
        repaintPad (now, trailChanged);
}

Panel::Shown Panel::readShown()
{
    Shown s;
    for (int i = 0; i < 4; ++i)
        s.pad[i] = padValue (i);
    s.held = engine.held;
    s.on = engine.isOn();
    s.corners = engine.isCorners();
    s.drive = engine.isDriveOn();
    s.shape = engine.driveShape();
    s.size = engine.driveSize();
    s.centre[0] = engine.centre[0];
    s.centre[1] = engine.centre[1];
    if (!s.corners)
    {
        s.targetX = engine.axisTarget (0);
        s.targetY = engine.axisTarget (1);
        auto readoutOf = [this] (int index)
        {
            auto* p = engine.candidate (index);
            return targetName (index) + " " + engine.valueText (index, p != nullptr ? p->getValue() : 0.0f);
        };
        if (s.targetX >= 0)
            s.readout << readoutOf (s.targetX);
        if (s.targetY >= 0)
            s.readout << "   " << readoutOf (s.targetY);
    }
    return s;
}

bool Panel::Shown::sameMoves (const Shown& o) const
{
    return std::equal (std::begin (pad), std::end (pad), std::begin (o.pad)) && readout == o.readout &&
           held == o.held;
}

bool Panel::Shown::sameSettings (const Shown& o) const
{
    return on == o.on && corners == o.corners && drive == o.drive && shape == o.shape &&
           targetX == o.targetX && targetY == o.targetY && size == o.size && centre[0] == o.centre[0] &&
           centre[1] == o.centre[1];
}

void Panel::repaintPad (const Shown& now, const std::array<bool, 32>& trailChanged)
{
    const auto parts = movingParts (now);
    std::vector<juce::Rectangle<int>> dirty;
    dirty.reserve (parts.size() + 5); // the parts, then the whole pad or at most five trail runs
    for (size_t k = 0; k < parts.size(); ++k)
        dirty.push_back (parts[k].getUnion (shownParts[k]));

    // Corners draw lines from the dot to every corner and the OFF veil's message changes sides
    // with the dot: with those, or a change of what the pad shows beyond its moving parts, the
    // whole pad.
    if (now.corners || !now.on || !now.sameSettings (shown))
    {
        dirty.push_back (padArea.expanded (4));
    }
    else
    {
        // The trail in runs of points, each run one box: a few boxes, each small.
        const auto d = dotArea();
        juce::Rectangle<int> run;
        int inRun = 0;
        for (int k = 0; k < 32; ++k)
        {
            const auto i = (size_t) ((trailHead + k) % 32);
            if (!trailChanged[i])
                continue;
            const juce::Point<float> c (d.getX() + trail[i].x * d.getWidth(),
                                        d.getBottom() - trail[i].y * d.getHeight());
            run = run.getUnion (
                juce::Rectangle<float> (c.x - 4.0f, c.y - 4.0f, 8.0f, 8.0f).getSmallestIntegerContainer());
            if (++inRun == 8)
            {
                dirty.push_back (run);
                run = {};
                inRun = 0;
            }
        }
        dirty.push_back (run);
    }
    shown = now;
    shownParts = parts;

    const auto pad = padArea.expanded (4).getIntersection (getLocalBounds());
    for (const auto& r : fewBoxes (std::move (dirty)))
        if (const auto area = r.getIntersection (pad); !area.isEmpty())
            repaint (area);
}

bool Panel::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (key.getKeyCode() == juce::KeyPress::escapeKey && !mods.isShiftDown() && !mods.isCtrlDown() &&
        !mods.isAltDown() && !mods.isCommandDown())
    {
        if (onClose != nullptr)
            onClose();
        return true;
    }
    return false;
}

//==============================================================================
std::vector<float> Panel::parameterValues() const
{
    std::vector<float> values;
    for (auto* p : engine.apvts.processor.getParameters())
        values.push_back (p->getValue());
    return values;
}

void Panel::openStep (const juce::String& label)
{
    (void) engine.apvts.copyState(); // writes pending changes into the step they belong to
    stepLabel = label;
    stepName = quor::master::ui::HistoryPanel::name (label);
    if (auto* um = engine.apvts.undoManager)
        um->beginNewTransaction (stepName);
}

bool Panel::stepIsOpen() const
{
    auto* um = engine.apvts.undoManager;
    return um != nullptr && stepName.isNotEmpty() && um->getCurrentTransactionName() == stepName;
}

void Panel::finishGestureStep()
{
    (void) engine.apvts.copyState();
    auto* um = engine.apvts.undoManager;
    if (um == nullptr || um->getNumActionsInCurrentTransaction() == 0)
        return;
    // A host that opens an unnamed step at every press (the editor does) has replaced ours
    // before anything was recorded: an unnamed step made during the gesture is this one.
    if (!stepIsOpen() && um->getCurrentTransactionName().isNotEmpty())
        return;
    const auto now = parameterValues();
    bool changed = false;
    for (size_t i = 0; i < juce::jmin (now.size(), gestureStart.size()); ++i)
        changed = changed || std::abs (now[i] - gestureStart[i]) > 1.0e-6f;
    // Let go where it started: the step goes, and with it nothing the user could redo is lost.
    if (!changed)
        um->undoCurrentTransactionOnly();
    else
        um->setCurrentTransactionName (quor::master::ui::HistoryPanel::name (stepLabel));
}
} // namespace quor::pad
