#include "engine/DorvoVoice.h"
#include "engine/DummySound.h"
#include "engine/EngineGlobals.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

namespace
{
    constexpr float defaultValues[ParameterTable::numParameters] = {
        0.209f, 0.2f, 0.417f, 0.603f, 0.428f, 0.121f, 0.981f, 0.173f, 1.0f, 0.519f, 0.303f,
        0.5f,   0.5f, 0.0f,   0.0f,   0.5f,   0.5f,   0.5f,   0.0f,   0.262f, 0.0f, 0.5f,
        0.5f,   0.0f, 0.01f,  0.0f,   0.01f,  0.0f,   0.237f, 0.898f, 0.846f, 0.38f
    };

    class VoiceStarter : public juce::Synthesiser
    {
    public:
        void start (juce::SynthesiserVoice& voice) { startVoice (&voice, sound.get(), 1, 36, 1.0f); }

    private:
        juce::SynthesiserSound::Ptr sound { new DummySound() };
    };
} // namespace

// One complete default kick rendered by a maker voice in the re-render thread's 128-sample
// pieces at 44100 Hz. "realtime" is the kick's duration over the time it took to render.
static void BM_VoiceDefaultKick (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    EngineGlobals::setSampleRate (44100.0);
    ParameterValues parameters;
    for (int i = 0; i < ParameterTable::numParameters; ++i)
        parameters.set (i, defaultValues[i]);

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
