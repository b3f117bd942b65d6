#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// The plug-in's own state bytes inside the state a host saves through the framework's hosting
// classes. A VST3 state is the host's XML with the component state in base64, and the component
// state is our bytes followed by the plug-in wrapper's trailer (eight zero bytes, its private
// data, the private data's size and a closing tag). An LV2 state is a Turtle preset whose
// "StateString" property holds our bytes in base64.
namespace HostedState
{
    enum class Format { vst3, lv2 };

    // The plug-in's bytes, or nothing when the host state is not laid out as described above.
    std::optional<juce::MemoryBlock> pluginBytes (Format format, const juce::MemoryBlock& hostState);

    // A copy of a host state (one that pluginBytes reads) whose plug-in bytes are replaced, as a
    // host hands back a saved state whose plug-in part was damaged or written by something else.
    juce::MemoryBlock withPluginBytes (Format format, const juce::MemoryBlock& hostState,
                                       const juce::MemoryBlock& replacement);
} // namespace HostedState
