#include "editor/QuorMasterEditor.h"

#include "engine/MasterProcessor.h"

QuorMasterEditor::QuorMasterEditor (MasterProcessor& p) : juce::AudioProcessorEditor (p), master (p)
{
    setSize (900, 560);
    startTimerHz (10);
}

QuorMasterEditor::~QuorMasterEditor() = default;

void QuorMasterEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff101820));
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (28.0f, juce::Font::bold));
    g.drawText ("QUOR DAZURE", getLocalBounds().removeFromTop (80), juce::Justification::centred);
    g.setFont (juce::Font (16.0f));
    g.drawText (master.currentPresetName, getLocalBounds().withTrimmedTop (80).removeFromTop (30),
                juce::Justification::centred);
    g.drawText (master.statusLine, getLocalBounds().removeFromBottom (30), juce::Justification::centred);
}

void QuorMasterEditor::savePreset (const juce::File& chosen)
{
    if (chosen == juce::File())
        return;
    const auto file = chosen.withFileExtension ("quormaster");
    master.currentPresetName = file.getFileNameWithoutExtension();
    const auto tree = master.makeStateTree();
    if (! file.getParentDirectory().createDirectory())
        return;
    if (auto xml = tree.createXml())
        xml->writeTo (file);
}
