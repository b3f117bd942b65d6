#include "processor/OutputLimiter.h"

#include <gtest/gtest.h>

TEST (OutputLimiter, FullScalePeakDropsTheGainAtOnceThenItRecovers)
{
    OutputLimiter limiter;
    juce::AudioBuffer<float> buffer (2, 4);
    buffer.clear();
    for (int i = 0; i < 4; ++i)
        buffer.setSample (0, i, i == 0 ? 2.0f : 0.5f);

    limiter.process (buffer);

    EXPECT_EQ (buffer.getSample (0, 0), 1.0f);
    float gain = 0.5f;
    for (int i = 1; i < 4; ++i)
    {
        gain = static_cast<float> (gain * 0.9998 + 0.0002);
        EXPECT_FLOAT_EQ (buffer.getSample (0, i), 0.5f * gain) << i;
    }
    EXPECT_EQ (limiter.getGain (1), 1.0f) << "channels are limited independently";
}

TEST (OutputLimiter, HandlesMonoAndLeavesQuietSignalsAlone)
{
    OutputLimiter limiter;
    juce::AudioBuffer<float> mono (1, 3);
    mono.setSample (0, 0, 0.9f);
    mono.setSample (0, 1, -1.0f);
    mono.setSample (0, 2, -4.0f);
    limiter.process (mono);
    EXPECT_EQ (mono.getSample (0, 0), 0.9f);
    EXPECT_EQ (mono.getSample (0, 1), -1.0f);
    EXPECT_FLOAT_EQ (mono.getSample (0, 2), -1.0f);
}
