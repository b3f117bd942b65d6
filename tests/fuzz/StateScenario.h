#pragma once

#include "processor/PluginProcessor.h"

#include <cstddef>
#include <cstdint>
#include <string>

// One plug-in instance that is handed arbitrary bytes as a saved state, the way a host hands over
// a session. Each run starts from the default state, restores the bytes, saves the state again and
// plays notes through processBlock: first by the direct voice while the kick is re-rendered, then,
// once the re-render threads are done, from the re-rendered kick buffer. A run returns what broke,
// or an empty string:
//  - the saved state is the one from before (the bytes were refused) or a valid one: a "dorvo"
//    element with its 36 attributes in order, each parameter a finite number written the way the
//    state writes numbers and equal to the parameter in force, thump and grain names the catalogue
//    knows, and restoring it saves the very same bytes again;
//  - every output sample is finite and within full scale.
class StateScenario
{
public:
    StateScenario();

    std::string run (const std::uint8_t* data, std::size_t size);

private:
    void restore (const void* data, std::size_t size);
    juce::MemoryBlock save();
    std::string checkSavedState (const juce::MemoryBlock& saved);
    std::string playNotes (const char* phase);
    void waitForReRenders();

    OrviDorvoAudioProcessor processor;
    juce::AudioBuffer<float> block;
};
