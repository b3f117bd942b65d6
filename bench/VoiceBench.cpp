#include "engine/DorvoVoice.h"
#include "engine/EngineGlobals.h"
#include "support/VoiceTestSupport.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>


// One complete default kick rendered by a maker voice in the re-render thread's 128-sample
// pieces at 44100 Hz. "realtime" is the kick's duration over the time it took to render.
static void BM_VoiceDefaultKick (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    EngineGlobals::setSampleRate (44100.0);
    ParameterValues parameters;
    applyDefaultParameters (parameters);

    auto aggregator = std::make_shared<EventAggregator> ("voice bench");
    auto thump = std::make_shared<ThumpPlayer> (&parameters, aggregator, "_bench");
    thump->setSampleByName ("kick_16");
    auto granular = std::make_shared<GranularBuffer> (nullptr, ThumpData(), 192000, 1.0f);
    auto kickBuffer = std::make_shared<KickBuffer> (nullptr, 2, 88200);
    auto voice = std::make_unique<DorvoVoice> (&parameters, thump, kickBuffer, granular, "bufferVoiceMaker");
    voice->setBufferMaker (true);
    granular->setSourceByName ("snare_5");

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
