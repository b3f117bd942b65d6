#include "engine/VoiceDsp.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <numbers>
#include <vector>

// The body's fast sine must stand in for std::sin without changing a rendered sample in any
// way that matters: within a few ulps over the whole cycle, and the same bits whether it is
// taken one at a time or in pairs.
TEST (VoiceDsp, SinOfCyclesMatchesTheLibrarySineOverAWholeCycle)
{
    constexpr int steps = 1 << 20;
    std::vector<float> cycles;
    for (int i = 0; i < steps; ++i)
        cycles.push_back (static_cast<float> (i) / static_cast<float> (steps));
    // The fold points and the phase just below a whole turn.
    for (float c : { 0.25f, 0.5f, 0.75f, std::nextafter (1.0f, 0.0f), std::nextafter (0.25f, 1.0f) })
        cycles.push_back (c);

    std::vector<double> row (cycles.size());
    VoiceDsp::sinOfCyclesRow (cycles.data(), row.data(), static_cast<int> (cycles.size()));

    double worst = 0.0;
    for (size_t i = 0; i < cycles.size(); ++i)
    {
        const double expected = std::sin (2.0 * std::numbers::pi * static_cast<double> (cycles[i]));
        const double single = VoiceDsp::sinOfCycles (cycles[i]);
        worst = std::max (worst, std::abs (single - expected));
        ASSERT_EQ (row[i], single) << "cycles " << cycles[i];
    }
    EXPECT_LT (worst, 2.0e-15);
}

TEST (VoiceDsp, CosOfHalfTurnMatchesTheLibraryCosineUpToAFloatsPi)
{
    double worst = 0.0;
    for (int i = 0; i <= 100000; ++i)
    {
        const float x = juce::MathConstants<float>::pi * static_cast<float> (i) / 100000.0f;
        worst = std::max (worst, std::abs (VoiceDsp::cosOfHalfTurn (x) - std::cos (static_cast<double> (x))));
    }
    EXPECT_LT (worst, 2.0e-15);
}
