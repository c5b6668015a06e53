#pragma once

#include "events/ClockedTimer.h"
#include "pad/PadEngine.h"
#include "ui/look/ClippedText.h"
#include "ui/look/WheelBurst.h"
#include "ui/look/StaticLayer.h"
#include "ui/pad/ArcOutline.h"
#include "ui/pad/PadStyle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quor::pad
{
// The on-screen face of the pad engine. It keeps no setting of its own: settings go to the
// engine's "PAD" state, positions to the four pad parameters, and a 33 ms timer reads them back.
// Every user action on it is one named undo step.
class Panel : public juce::Component, private quor::events::ClockedTimer
{
public:
    using MidiMenu = std::function<void (const std::vector<int>& letters, const juce::String& title,
                                         juce::Component* target)>;
    using Status = std::function<void (const juce::String&)>;

    Panel (Engine& engine, Style style, MidiMenu midiMenu, Status status);
    ~Panel() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void timerCallback() override;

    // Brings every control up to date with the engine and repaints the panel.
    void refresh();
    // The same without the repaint; true when the layout or the panel's own lines changed.
    bool updateControls();

    // The three pad menus and the save dialog. Each menu is built by its own function and
    // handled by its own result function, so both can be used without showing the menu.
    void showTemplates();
    juce::PopupMenu templatesMenu (const std::vector<Template>& users);
    void templatesResult (int id, const std::vector<Template>& users);
    void askTemplateName();
    // Saves under the typed name; asks first when a template of that name (in any letter case)
    // exists, and without anyone to ask keeps it.
    void saveResult (int result, const juce::String& typedName);
    // Asks whether the user template of this name may be replaced.
    std::function<void (const juce::String& name, std::function<void (bool)> answer)> confirmReplace;
    void showTargetMenu (int slot);
    juce::PopupMenu targetMenu (int slot);
    void targetResult (int slot, int id);
    void showChoice (juce::Button& button, const juce::String& title, int count, int current,
                     std::function<juce::String (int)> nameOf, std::function<void (int)> onChosen);
    static juce::PopupMenu choiceMenu (const juce::String& title, int count, int current,
                                       const std::function<juce::String (int)>& nameOf);

    // The button handlers and the choosers' results.
    void flipSign (int corner);
    void toggleOn();
    void toggleMode();
    void toggleHold();
    void toggleDrive();
    void chooseShape (int shape);
    void chooseRate (int rate);
    void reset();

    // The dot area inside the pad surface, and the pad value pair at a point of the panel.
    juce::Rectangle<float> dotArea() const;
    juce::Point<float> valuesAt (juce::Point<float> position) const;

    // The line beside the title: the current template's name and how to work the pad, and the
    // box it is drawn in.
    juce::String headerLine() const;
    juce::Rectangle<int> headerLineArea() const;
    // The label above the size slider.
    juce::String sizeText() const;
    // Where the dot is drawn, the box of the value readout beside a dot there (AXES mode), and
    // where the OFF message is drawn while the pad is off.
    juce::Point<float> dotPosition() const;
    juce::Rectangle<int> readoutArea (juce::Point<float> dot) const;
    juce::Rectangle<int> offMessageArea() const;
    static juce::String offText();

    struct TrailPoint
    {
        float x = 0.0f, y = 0.0f, age = 1.0f;
    };

    std::function<void()> onClose;
    Engine& engine;
    Style padStyle;
    MidiMenu onMidiMenu;
    Status onStatus;
    juce::TextButton targetButtons[4];
    juce::TextButton signButtons[4];
    juce::TextButton onButton{ "ON" };
    juce::TextButton modeButton{ "AXES" };
    juce::TextButton holdButton{ "HOLD" };
    juce::TextButton resetButton{ "RESET" };
    juce::TextButton templatesButton{ "TEMPLATES" };
    juce::TextButton closeButton{ "CLOSE" };
    juce::TextButton driveButton{ "DRIVE" };
    juce::TextButton shapeButton;
    juce::TextButton rateButton;
    juce::Slider sizeSlider;
    juce::Rectangle<int> padArea;
    int dragAxis = -1;
    int dragStartY = 0;
    int seenChanges = -1;
    float dragStartValue = 0.0f;
    bool wasCorners = false;
    TrailPoint trail[32];
    int trailHead = 0;
    juce::Point<float> lastDot{ -1.0f, -1.0f };
    // A run of wheel notches on one ring is one undo step; null without an undo manager.
    std::unique_ptr<quor::master::ui::WheelBurst> wheelBurst;
    juce::String drawnLines; // the header line and the size label as last brought up to date
    quor::master::ui::StaticLayer backdrop;

private:
    void status (const juce::String& text);
    void saveTemplateNamed (const juce::String& name);
    void askBeforeReplacing (const juce::String& name, std::function<void (bool)> answer);
    float padValue (int slot) const;
    void writePad (int slot, float value);
    void writeDot (juce::Point<float> position);
    // What the pad shows of the engine, read on the timer and by refresh. Paint draws the dot,
    // its rings and its readout from it, so a repaint of a part of the pad never shows a later
    // moment than the rest of it; the other fields tell when the whole pad must be repainted.
    struct Shown
    {
        float pad[4]{};
        juce::String readout;
        bool held = false, on = false, corners = false, drive = false;
        int shape = 0, targetX = -1, targetY = -1;
        float size = 0.0f, centre[2]{};

        bool sameMoves (const Shown& other) const;
        bool sameSettings (const Shown& other) const;
    };
    Shown readShown();
    // Every engine setting the controls and the panel's lines show, read without building a
    // string: DRIVE counts a change on every move, and most ticks change none of these.
    struct Controls
    {
        bool corners = false, on = false, hold = false, drive = false, down[4]{};
        int targets[4]{}, shape = 0, rate = 0;
        float size = 0.0f;
        juce::String templateName;

        bool operator== (const Controls& other) const;
    };
    Controls readControls();
    std::optional<Controls> shownControls;
    // Where the moving parts of a picture lie: the dot with its rings and their letters, the
    // readout, and the two cross lines.
    std::array<juce::Rectangle<int>, 4> movingParts (const Shown& picture) const;
    // Repaints what changed between the picture on screen and the new one: the moving parts
    // where they were and where they are, and the trail points that fade (those marked), or
    // the whole pad when more than they changed.
    void repaintPad (const Shown& picture, const std::array<bool, 32>& trailChanged);
    juce::Point<float> placeOnPad (float x, float y) const;
    juce::Rectangle<int> offMessageAreaAt (juce::Point<float> dot) const;
    // What stays still: the frame over what lies behind the panel, the pad's well and grid, and
    // DRIVE's path.
    juce::int64 backdropKey();
    void paintBackdrop (juce::Graphics& g);
    void paintFrame (juce::Graphics& g);
    void paintDrivePath (juce::Graphics& g);
    void paintPad (juce::Graphics& g);
    // What moves on the pad, clipped to its surface by paintPad.
    void paintMoving (juce::Graphics& g);
    void paintRing (juce::Graphics& g, juce::Point<float> dot, float value, float start, float sweep,
                    const juce::String& letter);
    juce::String targetName (int index) const;
    mutable std::vector<juce::String> names; // the candidates' names as targetName shows them

    // One undo step per user action: pending writes go to the step before, then a new step of
    // this name is opened. A gesture that changed nothing at its end leaves no step behind.
    void openStep (const juce::String& label);
    bool stepIsOpen() const;
    void finishGestureStep();
    std::vector<float> parameterValues() const;

    Shown shown;
    // The axis names and the readout: the cross lines and the readout's box repaint through
    // them on every move of the dot.
    quor::master::ui::ClippedText axisLabels[2], readoutText;
    // An axis's name as its label reads, built again only when the axis takes another target.
    struct AxisLabel
    {
        juce::String text; // empty until first built
        int index = -1;
    };
    AxisLabel axisLabelKept[2];
    const juce::String& axisLabelText (int slot);
    // The rings' arcs, outlined once for every move of the dot, and their letters laid out where
    // the dot is (the framework's own text cache would file a new layout at every place).
    struct Ring
    {
        ArcOutline track, value;
        quor::master::ui::ClippedText letter;
    };
    Ring rings[2];
    std::array<juce::Rectangle<int>, 4> shownParts;
    // The trail's points and the dot, outlined into one kept path: a path of its own each would
    // take its storage from the heap again for every point of every frame.
    juce::Path disc;
    void fillDisc (juce::Graphics& g, juce::Rectangle<float> area);

    juce::String stepLabel, stepName;
    std::vector<float> gestureStart;
    bool sizeDragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Panel)
};
} // namespace quor::pad
