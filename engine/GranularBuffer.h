#pragma once

#include "engine/ThumpData.h"
#include "events/EventAggregator.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

// The grain layer's texture: overlap-added Hann-windowed grains of a short source sample, built
// once whenever the source changes. Voices read channel 0 of the texture under getTextureLock().
class GranularBuffer
{
public:
    GranularBuffer (std::shared_ptr<EventAggregator> aggregator, const ThumpData& entry, int length, float level);

    // Message or host thread (never the audio thread). Rebuilds the texture unless the entry is
    // the current one; an unreadable or silent source leaves the previous texture.
    void setSource (const ThumpData& entry);
    void setSourceByName (const juce::String& name);

    ThumpData getCurrentEntry() const;
    int getLength() const noexcept;
    bool isReady() const noexcept;

    // Held by the voices for the grain step, and by the build only for the swap of the texture.
    juce::CriticalSection& getTextureLock() const noexcept;
    // Readers hold getTextureLock().
    const juce::AudioBuffer<float>& getTexture() const noexcept;
};
