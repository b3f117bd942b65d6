#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

// One 512-sample block with no voice sounding: the cost of the synthesiser step, the reverb
// (off, or at full level) and the output limiter.
static void BM_IdleBlock (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    OrviDorvoAudioProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    processor.setParameter (27, static_cast<float> (state.range (0)));

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.SetItemsProcessed (state.iterations() * 512);
}
BENCHMARK (BM_IdleBlock)->Arg (0)->Arg (1)->ArgName ("reverb");
