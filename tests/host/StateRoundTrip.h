#pragma once

#include "HostedState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <utility>
#include <vector>

// Saving and restoring the plug-in's state through a format's host API, against the state the
// plug-in writes in-process (saved by dorvo-render for the same settings).
struct StateRoundTrip
{
    HostedState::Format format;
    std::function<std::unique_ptr<juce::AudioPluginInstance>()> createInstance;

    // What the processor saves in-process when new, and after the parameter settings
    // (index, value) have been applied.
    juce::MemoryBlock inProcessDefaultState;
    juce::MemoryBlock inProcessChangedState;
    std::vector<std::pair<int, float>> settings;

    // A new instance saves the default state; one with the settings made through the host saves
    // the changed state; a second instance restored from that saves the same, has the same
    // parameter values and renders the same kick; damaged states change nothing of it.
    void run() const;
};
