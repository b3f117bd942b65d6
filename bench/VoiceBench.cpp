#include "support/DefaultKickVoice.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>


// One complete default kick rendered by a maker voice in the re-render thread's 128-sample
// pieces at 44100 Hz. "realtime" is the kick's duration over the time it took to render.
static void BM_VoiceDefaultKick (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    DefaultKickVoice setup;
    auto& voice = setup.voice;

    VoiceStarter starter;
    juce::AudioBuffer<float> scratch (2, 88200);
    int kickSamples = 0;

    for (auto _ : state)
    {
        starter.start (*voice);
        int position = 0;
        while (voice->isVoiceActive() && position <= scratch.getNumSamples() - 128)
        {
            voice->renderNextBlock (scratch, position, 128);
            position += 128;
        }
        kickSamples = position;
        benchmark::DoNotOptimize (scratch.getReadPointer (0));
    }

    const double kickSeconds = kickSamples / 44100.0;
    state.counters["kick_s"] = kickSeconds;
    state.counters["realtime"] = benchmark::Counter (kickSeconds, benchmark::Counter::kIsIterationInvariantRate);
    state.SetItemsProcessed (state.iterations() * kickSamples);
}
BENCHMARK (BM_VoiceDefaultKick)->Unit (benchmark::kMillisecond);
