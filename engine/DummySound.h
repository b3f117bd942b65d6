#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The one sound of the synthesiser: every note on every channel plays the kick.
struct DummySound : public juce::SynthesiserSound
{
    bool appliesToNote (int) override { return true; }
    bool appliesToChannel (int) override { return true; }
};
