#pragma once

#include "processor/ParameterTable.h"
#include "support/ProcessorHarness.h"

#include <benchmark/benchmark.h>

// Times, per iteration, a change of "start pitch" to a fresh audio kick buffer, the host calling
// 512-sample blocks with a millisecond between them; each iteration starts from settled buffers.
inline void timeChangesToFreshBuffer (benchmark::State& state, ProcessorHarness& host)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    float startPitch = 0.3f;
    for (auto _ : state)
    {
        state.PauseTiming();
        host.waitForFreshBuffer();
        state.ResumeTiming();

        startPitch = startPitch > 0.5f ? 0.3f : startPitch + 0.01f;
        host.processor.setParameter (ParameterTable::Index::startPitch, startPitch);
        do
        {
            host.processor.processBlock (buffer, midi);
            juce::Thread::sleep (1);
        } while (host.processor.getAudioKickBuffer()->stale);
    }
}
