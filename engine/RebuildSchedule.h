#pragma once

#include <atomic>
#include <cstdint>

#include <juce_core/juce_core.h>

// When the next rebuild of one kick buffer is due. Written by any thread that changes the sound
// (scheduleRebuild), read and updated by the audio thread's block-start step; all atomics.
struct RebuildSchedule
{
    std::atomic<bool> pending { false };
    std::atomic<std::uint32_t> dueMs { 0 };
    std::atomic<int> lastRenderMs { 1000 }; // how long the last rebuild took

    // Due 250 ms plus twice the last render time from now.
    void scheduleFromNow() noexcept
    {
        dueMs.store (juce::Time::getMillisecondCounter()
                         + 2u * static_cast<std::uint32_t> (lastRenderMs.load()) + 250u);
        pending.store (true);
    }

    bool isDue (std::uint32_t now) const noexcept { return pending.load() && now > dueMs.load(); }
};
