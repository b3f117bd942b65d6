#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

// Draws a rendered waveform (every channel overlaid, min/max per pixel column) as PNG bytes.
juce::MemoryBlock plotWaveformPng (const juce::AudioBuffer<float>& audio, int width = 1200, int height = 400);
