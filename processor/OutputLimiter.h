#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cmath>

// The processor's per-channel safety limiter: the gain drops at once to keep a peak at full
// scale and recovers towards 1 by 0.02 % of the distance per sample.
class OutputLimiter
{
public:
    // Audio thread. Limits channels 0 and 1 of the buffer in place.
    void process (juce::AudioBuffer<float>& buffer) noexcept
    {
        const int channels = juce::jmin (buffer.getNumChannels(), static_cast<int> (gains.size()));
        for (int c = 0; c < channels; ++c)
        {
            auto& gain = gains[static_cast<size_t> (c)];
            auto* samples = buffer.getWritePointer (c);
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const float v = samples[i];
                const float magnitude = std::abs (v);
                if (magnitude > 1.0f && gain > 1.0f / magnitude)
                    gain = 1.0f / magnitude;
                samples[i] = v * gain;
                gain = static_cast<float> (gain * 0.9998 + 0.0002);
            }
        }
    }

    float getGain (int channel) const noexcept { return gains[static_cast<size_t> (channel)]; }

private:
    std::array<float, 2> gains { 1.0f, 1.0f };
};
