#pragma once

#include "RenderOptions.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <functional>
#include <string>

// Every file dorvo-render writes goes through a temporary file beside the target that replaces it
// only once it is complete: a failed run never leaves a half-written file or destroys an old one.
// Each function returns an empty string on success, otherwise a one-line message.
namespace OutputFiles
{
    juce::File fileFromArgument (const std::string& argument);

    std::string writeAtomically (const std::string& argument,
                                 const std::function<bool (juce::OutputStream&)>& writeContents);

    // A WAV without metadata, so that equal audio gives equal bytes.
    std::string writeWav (const std::string& argument, const juce::AudioBuffer<float>& audio,
                          double sampleRate, RenderOptions::Format format);

    std::string writeBytes (const std::string& argument, const juce::MemoryBlock& bytes);
} // namespace OutputFiles
