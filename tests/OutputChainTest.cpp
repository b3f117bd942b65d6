#include "engine/OutputChain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
    std::vector<float> sine (double hertz, double amplitude, int n, double sampleRate = 44100.0)
    {
        std::vector<float> v (static_cast<size_t> (n));
        for (int i = 0; i < n; ++i)
            v[static_cast<size_t> (i)] = static_cast<float> (amplitude * std::sin (2.0 * M_PI * hertz * i / sampleRate));
        return v;
    }

    double rms (const std::vector<float>& v, size_t from)
    {
        double sum = 0.0;
        for (size_t i = from; i < v.size(); ++i)
            sum += static_cast<double> (v[i]) * v[i];
        return std::sqrt (sum / static_cast<double> (v.size() - from));
    }

    // A chain fresh from a note start at 44100 Hz, without parameters (the shaper reads "dist" 0).
    OutputChain freshChain()
    {
        OutputChain chain (nullptr);
        chain.resetForNote (44100.0f);
        return chain;
    }
} // namespace

TEST (OutputChainEq, FlatKnobsPassTheInputBitForBit)
{
    auto chain = freshChain();
    const auto input = sine (997.0, 0.8, 2048);
    auto output = input;
    output[5] = 1.0e-39f; // a denormal survives the halving and doubling only if both are skipped
    auto expected = output;
    expected[5] = (expected[5] * 0.5f) * 2.0f;

    chain.applyEq (output.data(), static_cast<int> (output.size()), 0.5, 0.5, 0.5);

    for (size_t i = 0; i < output.size(); ++i)
        ASSERT_EQ (output[i], expected[i]) << i;
}

TEST (OutputChainEq, LowKnobAtZeroRemovesTheLowBandOnly)
{
    struct Case { double hertz; double minGain; double maxGain; };
    // Two cascaded 300 Hz sections: what is left at 20 and 40 Hz is the small remainder of the
    // split; mid and high frequencies pass at unity.
    const Case cases[] = { { 20.0, 0.0, 0.15 }, { 40.0, 0.0, 0.3 }, { 5000.0, 0.97, 1.03 }, { 12000.0, 0.98, 1.02 } };

    for (const auto& c : cases)
    {
        auto chain = freshChain();
        const auto input = sine (c.hertz, 0.5, 44100);
        auto output = input;
        chain.applyEq (output.data(), static_cast<int> (output.size()), 0.0, 0.5, 0.5);
        const double gain = rms (output, 22050) / rms (input, 22050);
        EXPECT_GE (gain, c.minGain) << c.hertz << " Hz";
        EXPECT_LE (gain, c.maxGain) << c.hertz << " Hz";
    }
}

TEST (OutputChainLimiters, FirstLimiterHoldsAConstantTwoAtAboutHalfGain)
{
    auto chain = freshChain();
    std::vector<float> block (4096, 2.0f);
    chain.applyFirstLimiter (block.data(), static_cast<int> (block.size()));

    EXPECT_NEAR (chain.getFirstLimiterGain(), 1.05f / 2.0f, 0.005f);
    for (size_t i = 0; i < block.size(); ++i)
        ASSERT_NEAR (block[i], 1.05f, 0.01f) << i;
}

TEST (OutputChainLimiters, StageOnePeakAboveThresholdRaisesAUnityGain)
{
    // The stage computes 0.5 * gain + 1 / peak, which for a peak of 1.5 at gain 1 goes up.
    auto chain = freshChain();
    float x = 1.5f;
    chain.applyLimitersAndDistortion (&x, 1, OutputChain::doubleClip, 0.0f);
    EXPECT_NEAR (chain.getStage1Gain(), 0.5f + 1.0f / 1.5f, 1.0e-6f);
}

TEST (OutputChainLimiters, FinalLimiterBringsALoudPeakToOne)
{
    auto chain = freshChain();
    std::vector<float> block (64, 0.9f); // below every chain threshold, so the peak comes from the drive
    chain.setDrive (1.0f, 3.0f);         // soft clip with make-up 3: 0.9 -> 1.42
    chain.applyLimitersAndDistortion (block.data(), static_cast<int> (block.size()), OutputChain::softClipDrive, 0.0f);
    EXPECT_NEAR (block[0], 1.0f, 1.0e-6f);
    EXPECT_NEAR (chain.getFinalGain(), 1.0f / (0.9f / 1.9f * 3.0f), 1.0e-5f);
}

TEST (OutputChainDistortion, BitCrushQuantisesToTheStepOfTheAmount)
{
    struct Case { float dist; float steps; };
    const Case cases[] = { { 0.0f, 1023.0f }, { 1.0f, 3.0f }, { 0.25f, 63.0f } };

    for (const auto& c : cases)
    {
        auto chain = freshChain();
        std::vector<float> ramp;
        for (int i = 0; i < 400; ++i)
            ramp.push_back (-0.9f + 1.8f * static_cast<float> (i) / 399.0f);
        auto output = ramp;
        chain.applyLimitersAndDistortion (output.data(), static_cast<int> (output.size()), OutputChain::bitCrush, c.dist);

        for (size_t i = 0; i < ramp.size(); ++i)
        {
            const float level = output[i] * c.steps;
            ASSERT_NEAR (level, std::round (level), 1.0e-3f) << "dist " << c.dist << " at " << ramp[i];
            ASSERT_LE (std::abs (output[i] - ramp[i]), 0.5f / c.steps + 1.0e-6f) << "dist " << c.dist << " at " << ramp[i];
        }
    }
}

TEST (OutputChainDistortion, ChoiceValuesSelectTheirTypeAndEverythingFromFourUpIsQuadTube)
{
    struct Case { double value; int type; };
    const Case cases[] = { { 0.0, OutputChain::softClipDrive }, { 0.01f, OutputChain::doubleClip }, { 0.02f, OutputChain::tube },
                           { 0.03f, OutputChain::bitCrush },    { 0.04f, OutputChain::quadTube },   { 0.05f, OutputChain::quadTube },
                           { 1.0, OutputChain::quadTube },      { -0.5, OutputChain::quadTube } };
    for (const auto& c : cases)
        EXPECT_EQ (OutputChain::distortionTypeFor (c.value), c.type) << c.value;

    // Quad tube below every limiter threshold is exactly the two bands in a row, the first with
    // the knob's amount, the second with the drive of the last set-up (1 at construction).
    auto chain = freshChain();
    ShaperState reference = chain.getShaper();
    auto input = sine (150.0, 0.3, 1024);
    auto output = input;
    chain.applyLimitersAndDistortion (output.data(), static_cast<int> (output.size()), OutputChain::quadTube, 0.3f);

    reference.bands[0].amount = 0.3f;
    for (size_t i = 0; i < input.size(); ++i)
    {
        const float expected = reference.bands[1].process (reference.bands[0].process (input[i]));
        ASSERT_LT (std::abs (expected), 1.0f) << "below the final limiter at " << i;
        ASSERT_EQ (output[i], expected) << i;
    }
    EXPECT_EQ (chain.getShaper().bands[1].amount, 1.0f);
}
