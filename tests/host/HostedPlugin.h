#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <optional>
#include <vector>

// Loading and driving the built plug-in through the framework's hosting classes only, as a DAW
// does: no call reaches our code except through the format's host API.
namespace HostedPlugin
{
    constexpr double sampleRate = 44100.0;
    constexpr int blockSize = 512;

    // The names the host shows for parameters 0 to 31; an empty name is a parameter that hosts
    // list without one.
    extern const std::array<const char*, 32> hostNames;

    // An instance of the first plug-in the format finds in fileOrId, created for sampleRate and
    // blockSize; nullptr (with the reason on stderr) when there is none or it does not load.
    std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormat& format, const juce::String& fileOrId);

    // Our parameters in the host's order: all of them but the bypass that the format wrappers add.
    juce::Array<juce::AudioProcessorParameter*> ourParameters (juce::AudioPluginInstance& plugin);
    juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name);
    std::vector<float> parameterValues (juce::AudioPluginInstance& plugin);

    // Our index (0 to 31) of each of ourParameters: the LV2 host knows them by URIs that end in
    // "param_<index>", the VST3 host by numbers, listing them in our order.
    std::vector<int> ourIndices (juce::AudioPluginInstance& plugin);

    juce::MemoryBlock saveState (juce::AudioPluginInstance& plugin);
    void restoreState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state);

    struct Rendered
    {
        bool finite = true;
        float peak = 0.0f;
    };

    // numBlocks blocks, with a note (key 36, velocity 127) at the start of the first if withNote.
    Rendered renderBlocks (juce::AudioPluginInstance& plugin, int numBlocks, bool withNote);

    // One kick (a note of velocity 100 at the first sample, then 1.2 s), every channel's samples
    // one after another.
    std::vector<float> renderKick (juce::AudioPluginInstance& plugin);

    // Kicks rendered with pauses of silent blocks in between (when background re-renders of the
    // kick run) until two in a row are the same; nothing if that does not happen within timeoutMs.
    std::optional<std::vector<float>> renderSettledKick (juce::AudioPluginInstance& plugin, int timeoutMs = 10000);
} // namespace HostedPlugin
