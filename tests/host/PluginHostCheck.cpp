// Loads the built plug-in file through the framework's hosting classes, as a DAW would, and
// checks what the host sees: name, buses, the 32 parameters, a parameter round trip through the
// host API, and rendered blocks.
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <iostream>

namespace
{
    int failures = 0;
    int passes = 0;

    void check (bool condition, const juce::String& what)
    {
        if (condition)
        {
            ++passes;
            return;
        }
        ++failures;
        std::cerr << "FAILED: " << what << "\n";
    }

    const char* const hostNames[32] = {
        "start pitch", "end pitch", "pitch speed", "time", "dist", "noise vol", "noise length",
        "noise color", "click", "thump vol", "thump length", "thump color", "", "invert phase",
        "lock to note", "low eq", "mid eq", "high eq", "", "", "", "", "", "velocity", "", "", "body type",
        "", "", "", "", ""
    };

    std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormat& format, const juce::String& fileOrId)
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, fileOrId);
        if (found.isEmpty())
        {
            std::cerr << "no plug-in found in " << fileOrId << "\n";
            return nullptr;
        }

        juce::String error;
        auto instance = format.createInstanceFromDescription (*found[0], 44100.0, 512, error);
        if (instance == nullptr)
            std::cerr << "could not load " << fileOrId << ": " << error << "\n";
        return instance;
    }

    struct Rendered
    {
        bool finite = true;
        float peak = 0.0f;
    };

    Rendered renderBlocks (juce::AudioPluginInstance& plugin, int numBlocks, bool withNote)
    {
        Rendered result;
        juce::AudioBuffer<float> buffer (juce::jmax (2, plugin.getTotalNumOutputChannels()), 512);
        for (int block = 0; block < numBlocks; ++block)
        {
            juce::MidiBuffer midi;
            if (withNote && block == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 36, static_cast<juce::uint8> (127)), 10);
            buffer.clear();
            plugin.processBlock (buffer, midi);
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                {
                    const auto v = buffer.getSample (c, i);
                    result.finite = result.finite && std::isfinite (v);
                    result.peak = juce::jmax (result.peak, std::abs (v));
                }
        }
        return result;
    }

    void checkPlugin (juce::AudioPluginInstance& plugin, bool hostShowsTexts, bool expectSound)
    {
        check (plugin.getName() == "Dorvo", "name is Dorvo, got " + plugin.getName());
        check (plugin.getTotalNumInputChannels() == 0, "no input channels");
        check (plugin.getTotalNumOutputChannels() == 2, "two output channels");
        check (plugin.getBusCount (false) == 1, "one output bus");
        check (plugin.acceptsMidi(), "accepts MIDI");
        check (! plugin.producesMidi(), "produces no MIDI");

        // The format wrappers add a bypass parameter of their own; every other one is ours, in
        // whatever order the format lists them.
        juce::Array<juce::AudioProcessorParameter*> ours;
        for (auto* p : plugin.getParameters())
            if (! p->getName (100).equalsIgnoreCase ("bypass"))
                ours.add (p);
        check (ours.size() == 32, "32 parameters besides the wrapper's bypass, got " + juce::String (ours.size()));

        juce::StringArray expectedNames, names;
        for (auto* name : hostNames)
            expectedNames.add (name);
        for (auto* p : ours)
            names.add (p->getName (100));
        expectedNames.sort (false);
        names.sort (false);
        check (names == expectedNames, "parameter names: " + names.joinIntoString ("|"));

        juce::AudioProcessorParameter* time = nullptr;
        for (auto* p : ours)
        {
            if (p->getName (100) == "time")
                time = p;
            if (hostShowsTexts)
                check (p->getText (0.209f, 100) == "0.2090", "text of " + p->getName (100) + ": " + p->getText (0.209f, 100));
        }

        check (time != nullptr, "a parameter named time");
        if (time != nullptr)
        {
            time->setValue (0.6f);
            check (std::abs (time->getValue() - 0.6f) < 1e-6f, "time reads back 0.6, got " + juce::String (time->getValue()));
        }

        plugin.prepareToPlay (44100.0, 512);
        const auto silent = renderBlocks (plugin, 8, false);
        check (silent.finite && silent.peak == 0.0f, "blocks without notes are silent");
        const auto played = renderBlocks (plugin, 200, true);
        check (played.finite, "rendered samples are finite");
        check (played.peak <= 1.0f, "rendered peak within full scale");
        if (expectSound)
            check (played.peak > 0.05f, "a note renders a kick, peak " + juce::String (played.peak));
        plugin.releaseResources();
    }
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    const bool expectSound = args.contains ("--expect-sound");
    std::unique_ptr<juce::AudioPluginInstance> plugin;

    if (const auto i = args.indexOf ("--vst3"); i >= 0 && i + 1 < args.size())
    {
        juce::VST3PluginFormat vst3;
        plugin = load (vst3, args[i + 1]);
        check (plugin != nullptr, "the VST3 loads");
        if (plugin != nullptr)
            checkPlugin (*plugin, true, expectSound);
    }
    else if (const auto j = args.indexOf ("--lv2"); j >= 0 && j + 1 < args.size())
    {
        juce::LV2PluginFormat lv2;
        const auto uris = lv2.searchPathsForPlugins (juce::FileSearchPath (args[j + 1]), true, false);
        check (uris.contains (DORVO_LV2_URI), "the LV2 bundle declares " DORVO_LV2_URI);
        plugin = load (lv2, DORVO_LV2_URI);
        check (plugin != nullptr, "the LV2 loads");
        if (plugin != nullptr)
            checkPlugin (*plugin, false, expectSound);
    }
    else
    {
        std::cerr << "usage: dorvo_host_check (--vst3 BUNDLE | --lv2 FOLDER_WITH_BUNDLE) [--expect-sound]\n";
        return 2;
    }

    plugin.reset();
    std::cout << passes << " passed, " << failures << " failed\n";
    return failures == 0 ? 0 : 1;
}
