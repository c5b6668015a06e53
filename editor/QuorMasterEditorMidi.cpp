// The MIDI key's menu: what the controller is linked to, and the MIDI settings.
#include "editor/QuorMasterEditor.h"

#include "engine/MasterProcessor.h"

// The wrapper's holder, to open its audio and MIDI settings: the one call into the wrapper.
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace
{
// Builds the MIDI key's popup menu from the processor's links and settings, and carries out the
// item picked. The menu opens without blocking and its answer comes back later as an id, so
// building and handling are tied together only by these numbers. Channel n has the id 1000 + n,
// and 1000 itself means every channel, so 1000 to 1016 must stay free of other items. The settings
// live in the processor and are read afresh each time the menu is built.
constexpr int forgetAllId = 1, cancelId = 2, channelBaseId = 1000, programChangeId = 1020, portsId = 1041;
constexpr int maxLinksShown = 48;
} // namespace

juce::PopupMenu QuorMasterEditor::makeMidiLinksMenu() const
{
    const auto links = processor.midiMap->getLinks();
    juce::PopupMenu menu;
    menu.addSectionHeader ("Right-click any knob, switch or button > MIDI LEARN");
    for (size_t i = 0; i < links.size(); ++i)
    {
        // With 50 links, 48 rows are followed by "... and 2 more"; with exactly 48 the loop ends
        // first and no such row appears.
        if ((int) i == maxLinksShown)
        {
            menu.addItem (-1, "... and " + juce::String ((int) links.size() - maxLinksShown) + " more",
                          false);
            break;
        }
        const auto& link = links[i];
        // The rows that only inform are disabled and share the id -1, which chooseMidiLinksItem
        // does not act on.
        menu.addItem (-1,
                      "CC " + juce::String (link.cc) + "  ch " + juce::String (link.channel) + "   >   " +
                          processor.describeMidiTarget (link.targetId),
                      false);
    }
    if (links.empty())
        menu.addItem (-1, "Nothing learned yet", false);
    menu.addSeparator();
    menu.addItem (-1, "PROGRAM CHANGE picks a factory preset", false);
    // A target of 0 or more means a learn is waiting for a controller, so the cancel item appears
    // only then.
    if (processor.midiMap->learnTarget.load() >= 0)
        menu.addItem (cancelId, "CANCEL MIDI LEARN");
    menu.addItem (forgetAllId, "Forget all MIDI learn", !links.empty());
    menu.addSeparator();
    menu.addSectionHeader ("MIDI SETTINGS  (kept with the project)");

    // Read once, so that the ticked channel and the submenu's title agree even if the value
    // changes meanwhile.
    const int channel = processor.midiChannel.load();
    juce::PopupMenu channels;
    channels.addItem (channelBaseId, "OMNI  (every channel)", true, channel == 0);
    for (int n = 1; n <= 16; ++n)
        channels.addItem (channelBaseId + n, "CHANNEL " + juce::String (n), true, channel == n);
    menu.addSubMenu ("LISTENS ON:  " + (channel == 0 ? juce::String ("OMNI") : juce::String (channel)),
                     channels);
    menu.addItem (programChangeId, "PROGRAM CHANGE PICKS PRESETS", true, processor.programChangeOn.load());
    menu.addItem (portsId, "PORTS ...  (the standalone's audio and MIDI devices)");
    return menu;
}

void QuorMasterEditor::showMidiLinks()
{
    // The answer may come after the editor has been closed, hence the check before it is used. A
    // menu dismissed without a choice answers 0, which matches no item.
    juce::Component::SafePointer<QuorMasterEditor> safe (this);
    makeMidiLinksMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&midiKey),
                                       [safe] (int id)
                                       {
                                           if (safe != nullptr)
                                               safe->chooseMidiLinksItem (id);
                                       });
}

void QuorMasterEditor::chooseMidiLinksItem (int itemId)
{
    // Reads the settings back from the processor, so it has to be called after the new value is
    // stored.
    auto report = [this]
    {
        const int channel = processor.midiChannel.load();
        processor.statusLine = "MIDI  |  CHANNEL " +
                               (channel == 0 ? juce::String ("OMNI") : juce::String (channel)) +
                               "  |  PROGRAM CHANGE " + (processor.programChangeOn.load() ? "ON" : "OFF");
    };

    if (itemId == forgetAllId)
    {
        // The result only decides whether the line adds NOT SAVED; the links are reported as
        // forgotten either way.
        const bool saved = processor.midiMap->forgetAll();
        processor.statusLine =
            saved ? "MIDI LEARN  |  ALL LINKS FORGOTTEN" : "MIDI LEARN  |  NOT SAVED  |  ALL LINKS FORGOTTEN";
        content.repaint();
    }
    else if (itemId == cancelId)
    {
        processor.midiMap->cancelLearn();
        processor.statusLine = "MIDI LEARN  |  CANCELLED";
    }
    else if (itemId >= channelBaseId && itemId <= channelBaseId + 16)
    {
        // Id 1005 stores channel 5, and id 1000 stores 0, which is shown as OMNI.
        processor.midiChannel.store (itemId - channelBaseId);
        report();
    }
    else if (itemId == programChangeId)
    {
        processor.programChangeOn.store (!processor.programChangeOn.load());
        report();
    }
    else if (itemId == portsId)
    {
        // There is a holder only when running stand-alone. Inside a host no dialog opens, and just
        // the status line changes.
        if (auto* holder = juce::StandalonePluginHolder::getInstance())
            holder->showAudioSettingsDialog();
        processor.statusLine = "MIDI  |  PORTS";
    }
}
