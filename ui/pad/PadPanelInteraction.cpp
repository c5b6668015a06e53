// What the pad panel does when the user works it: the surface, the wheel and the buttons.
#include "ui/pad/PadPanel.h"

namespace quor::pad
{
juce::Rectangle<float> Panel::dotArea() const
{
    // The 8 pixel inset on each side leaves room for a dot at the very edge. A pad 300 wide gives
    // a dot area 284 wide; one narrower than 16 gives width 0, which valuesAt handles.
    return { (float) padArea.getX() + 8.0f, (float) padArea.getY() + 8.0f,
             (float) juce::jmax (padArea.getWidth() - 16, 0),
             (float) juce::jmax (padArea.getHeight() - 16, 0) };
}

juce::Point<float> Panel::valuesAt (juce::Point<float> position) const
{
    // A dot area without width or height maps every point to its middle.
    const auto d = dotArea();
    const float x = d.getWidth() > 0.0f ? (position.x - d.getX()) / d.getWidth() : 0.5f;
    // Screen y grows downwards but the pad's value grows upwards, so y is measured from the bottom
    // edge.
    const float y = d.getHeight() > 0.0f ? (d.getBottom() - position.y) / d.getHeight() : 0.5f;
    // A drag that leaves the pad keeps the dot pinned to the nearest edge.
    return { juce::jlimit (0.0f, 1.0f, x), juce::jlimit (0.0f, 1.0f, y) };
}

void Panel::writePad (int slot, float value)
{
    if (auto* p = engine.padParams[slot])
        p->setValueNotifyingHost (value);
}

void Panel::writeDot (juce::Point<float> position)
{
    const auto v = valuesAt (position);
    writePad (0, v.x);
    writePad (1, v.y);
}

void Panel::mouseDown (const juce::MouseEvent& e)
{
    if (!padArea.contains (e.getPosition()))
        return;
    // Tested before the ON check, so the MIDI menu opens on a pad that is off too.
    if (e.mods.isRightButtonDown() || e.mods.isCtrlDown())
    {
        if (onMidiMenu != nullptr)
            onMidiMenu ({ 0, 1, 2, 3 }, "THE PAD", this);
        return;
    }
    if (!engine.isOn())
    {
        status ("PAD IS OFF  |  PRESS ON");
        return;
    }

    const bool axes = !engine.isCorners();
    // -1 drags the dot, 2 and 3 drag one ring's value. Alt wins when Shift is down too, and in
    // CORNERS the dot is dragged whatever the keys.
    dragAxis = axes && e.mods.isAltDown() ? 2 : axes && e.mods.isShiftDown() ? 3 : -1;
    // The step is opened and the start values stored before anything is written, since
    // finishGestureStep compares against them to tell whether the gesture changed anything.
    openStep (dragAxis < 0 ? "PAD  X / Y" : "PAD  " + axisLetter (dragAxis));
    gestureStart = parameterValues();

    // mouseDrag, mouseUp and the destructor go by this flag: a press refused above leaves it
    // false, so its drag and release write nothing and end no gesture.
    engine.held = true;
    engine.beginTouch();
    for (auto* p : engine.padParams)
        if (p != nullptr)
            p->beginChangeGesture();

    if (dragAxis >= 0)
    {
        // A ring is dragged relative to where it was, so the press alone does not make it jump.
        dragStartValue = padValue (dragAxis);
        dragStartY = e.getPosition().y;
    }
    else
    {
        writeDot (e.position);
    }
}

void Panel::mouseDrag (const juce::MouseEvent& e)
{
    if (!engine.held)
        return;
    if (dragAxis < 0)
    {
        writeDot (e.position);
        return;
    }
    // A full pad height covers the whole range. On a pad 200 high, dragging 50 pixels up from 0.25
    // gives 0.25 + 50 / 200 = 0.5.
    const float moved =
        (float) (dragStartY - e.getPosition().y) / (float) juce::jmax (padArea.getHeight(), 1);
    writePad (dragAxis, juce::jlimit (0.0f, 1.0f, dragStartValue + moved));
}

void Panel::mouseUp (const juce::MouseEvent&)
{
    dragAxis = -1;
    if (!engine.held)
        return;

    // The last move of the drag reaches its targets while the hand still holds the pad.
    engine.applyMoves();
    engine.held = false;
    for (auto* p : engine.padParams)
        if (p != nullptr)
            p->endChangeGesture();

    if (engine.isDriveOn())
    {
        // DRIVE takes the place where the hand let go as its new centre and starts its turn again
        // from there.
        engine.centre[0] = padValue (0);
        engine.centre[1] = padValue (1);
        engine.phase = 0.0;
        engine.driftQuarter = -1;
        engine.endTouch();
    }
    else if (engine.touching)
    {
        const bool hold = engine.isHold();
        engine.touching = false;
        for (auto& [index, start] : engine.touched)
        {
            auto* p = engine.candidate (index);
            if (p == nullptr)
                continue;
            // With HOLD off the target returns to its value from before the touch, and does so
            // before its gesture ends, so the host sees the return as part of the same move.
            if (!hold)
                engine.putBack (index, start);
            p->endChangeGesture();
        }
        if (!hold)
        {
            for (int slot = 0; slot < 2; ++slot)
            {
                // The dot's own return must not count as a fresh move, which would push the
                // targets just put back. last is read from the parameter, so it matches what that
                // really holds.
                engine.ignoreChanges = true;
                writePad (slot, engine.touchOrigin[slot]);
                engine.ignoreChanges = false;
                engine.dirty[slot] = false;
                engine.last[slot] = padValue (slot);
            }
        }
        engine.touched.clear();
        // Makes the next timer tick bring the controls up to date.
        ++engine.changeCounter;
    }
    // Comes last, after any spring back: if every parameter is back at its start value, the step
    // is dropped.
    finishGestureStep();
}

void Panel::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (!padArea.contains (e.getPosition()) || engine.isCorners())
        return;
    const int slot = e.mods.isShiftDown() ? 3 : 2;
    auto* p = engine.padParams[slot];
    if (p == nullptr)
        return;
    // Some systems turn a Shift + wheel notch into a sideways one, so the larger of the two
    // directions counts.
    const float delta = std::abs (wheel.deltaY) > std::abs (wheel.deltaX) ? wheel.deltaY : wheel.deltaX;

    const auto move = [&]
    {
        const juce::ScopedValueSetter<bool> byHand (engine.byHand, true);
        // Half the wheel's delta is added: 0.2 moves a ring from 0.5 to 0.6, and from 0.95 it
        // stops at 1.
        p->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, p->getValue() + 0.5f * delta));
    };
    if (wheelBurst == nullptr)
    {
        move();
        return;
    }
    // A run of notches on one ring is one undo step, named with the ring's values.
    const auto letter = axisLetter (slot);
    wheelBurst->notch (
        *p, move,
        [letter] (float from, float to)
        { return "PAD  " + letter + "  " + juce::String (from, 2) + " > " + juce::String (to, 2); });
}

//==============================================================================
void Panel::flipSign (int corner)
{
    const bool down = engine.cornerDown (corner);
    // down is the state before the flip, so the step is named after the sign the corner is about
    // to get.
    openStep ("PAD  CORNER " + cornerLetter (corner) + (down ? "  +" : "  -"));
    engine.endTouch();
    engine.set ("d" + juce::String (corner), !down);
    engine.set ("template", "");
    refresh();
}

void Panel::toggleOn()
{
    const bool on = !engine.isOn();
    openStep (on ? "PAD  ON" : "PAD  OFF");
    engine.endTouch();
    engine.set ("on", on);
    refresh();
}

void Panel::toggleMode()
{
    const bool corners = !engine.isCorners();
    openStep (corners ? "PAD  CORNERS" : "PAD  AXES");
    engine.endTouch();
    engine.set ("corners", corners);
    refresh();
}

void Panel::toggleHold()
{
    const bool hold = !engine.isHold();
    openStep (hold ? "PAD  HOLD ON" : "PAD  HOLD OFF");
    engine.set ("hold", hold);
    refresh();
}

void Panel::toggleDrive()
{
    const bool drive = !engine.isDriveOn();
    openStep (drive ? "PAD  DRIVE ON" : "PAD  DRIVE OFF");
    engine.setDrive (drive);
    refresh();
}

void Panel::chooseShape (int shape)
{
    const int v = juce::jlimit (0, 5, shape);
    openStep ("PAD  SHAPE " + driveShapeName (v));
    engine.set ("shape", v);
    // No refresh here: showChoice does it once the choice is handled.
    engine.driftQuarter = -1;
}

void Panel::chooseRate (int rate)
{
    const int v = juce::jlimit (0, 5, rate);
    openStep ("PAD  RATE " + driveRateName (v));
    engine.set ("rate", v);
}

void Panel::reset()
{
    openStep ("PAD  RESET");
    // DRIVE goes off first, or it could move the dot away from the middle again.
    engine.setDrive (false);
    engine.endTouch();
    {
        const juce::ScopedValueSetter<bool> byHand (engine.byHand, true);
        const float home[4] = { 0.5f, 0.5f, 0.0f, 0.0f };
        for (int slot = 0; slot < 4; ++slot)
            writePad (slot, home[slot]);
    }
    // The dot moves its targets within this step, so UNDO takes both back together.
    engine.applyMoves();
    engine.endTouch();
    status ("PAD  |  RESET  |  THE DOT IN THE MIDDLE, Z / W AT 0, DRIVE OFF");
    refresh();
}

//==============================================================================
juce::PopupMenu Panel::choiceMenu (const juce::String& title, int count, int current,
                                   const std::function<juce::String (int)>& nameOf)
{
    juce::PopupMenu menu;
    menu.addSectionHeader (title);
    // Ids start at 1 because a menu closed without a choice returns 0. Choice 2 has id 3, and
    // showChoice turns result 3 back into 2.
    for (int k = 1; k <= count; ++k)
        menu.addItem (k, nameOf (k - 1), true, k - 1 == current);
    return menu;
}

void Panel::showChoice (juce::Button& button, const juce::String& title, int count, int current,
                        std::function<juce::String (int)> nameOf, std::function<void (int)> onChosen)
{
    choiceMenu (title, count, current, nameOf)
        .showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&button),
                        [safe = juce::Component::SafePointer<Panel> (this), count, onChosen] (int result)
                        {
                            // The menu is answered later, when the panel may be gone; onChosen
                            // uses the panel, so it must not run then.
                            if (safe == nullptr || result <= 0 || result > count)
                                return;
                            onChosen (result - 1);
                            // Checked again, as onChosen may run code that closes the panel.
                            if (safe != nullptr)
                                safe->refresh();
                        });
}
} // namespace quor::pad
