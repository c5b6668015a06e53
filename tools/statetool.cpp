// qd_statetool <wrapper settings file> [parameter id]
//     reads the plug-in state the stand-alone wrapper saved ("filterState", JUCE's base-64 of
//     the binary XML) and prints "id value" for every parameter, or only the value of one.
//     Exit status 1 when the file, the state or the parameter is missing.
#include <juce_audio_processors/juce_audio_processors.h>

#include <iostream>

int main (int argc, char* argv[])
{
    if (argc < 2)
    {
        std::cerr << "usage: qd_statetool <settings file> [parameter id]\n";
        return 2;
    }
    const juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const auto settings = juce::parseXML (file);
    if (settings == nullptr)
    {
        std::cerr << "cannot read " << file.getFullPathName() << "\n";
        return 1;
    }
    juce::String encoded;
    for (auto* value : settings->getChildWithTagNameIterator ("VALUE"))
        if (value->getStringAttribute ("name") == "filterState")
            encoded = value->getStringAttribute ("val");
    juce::MemoryBlock data;
    if (encoded.isEmpty() || !data.fromBase64Encoding (encoded))
    {
        std::cerr << "no saved state in " << file.getFullPathName() << "\n";
        return 1;
    }
    const auto state = juce::AudioProcessor::getXmlFromBinary (data.getData(), (int) data.getSize());
    if (state == nullptr)
    {
        std::cerr << "the saved state is not binary XML\n";
        return 1;
    }
    const juce::String wanted = argc > 2 ? juce::String (argv[2]) : juce::String();
    bool found = false;
    for (auto* param : state->getChildWithTagNameIterator ("PARAM"))
    {
        const auto id = param->getStringAttribute ("id");
        if (wanted.isEmpty())
            std::cout << id << " " << param->getStringAttribute ("value") << "\n";
        else if (id == wanted)
        {
            std::cout << param->getStringAttribute ("value") << "\n";
            found = true;
        }
    }
    return wanted.isEmpty() || found ? 0 : 1;
}
