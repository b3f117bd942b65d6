#include "engine/EngineGlobals.h"

namespace
{
    std::atomic<float> sharedSampleRate { 44100.0f };
    std::atomic<float> sharedRateRatio { 1.0f };

    std::array<double, 128> buildNoteFrequencyTable()
    {
        std::array<double, 128> table {};
        long double frequency = 8.175798915643709L;
        for (auto& entry : table)
        {
            entry = static_cast<double> (frequency);
            frequency *= 1.0594630943592953L;
        }
        return table;
    }
} // namespace

namespace EngineGlobals
{
    float currentSampleRate() noexcept { return sharedSampleRate.load (std::memory_order_relaxed); }
    float rateRatio() noexcept { return sharedRateRatio.load (std::memory_order_relaxed); }

    void setSampleRate (double hostRate) noexcept
    {
        const auto rate = static_cast<float> (hostRate);
        sharedSampleRate.store (rate, std::memory_order_relaxed);
        sharedRateRatio.store (rate / 44100.0f, std::memory_order_relaxed);
    }

    const std::array<double, 128>& noteFrequencyTable() noexcept
    {
        static const auto table = buildNoteFrequencyTable();
        return table;
    }
} // namespace EngineGlobals
