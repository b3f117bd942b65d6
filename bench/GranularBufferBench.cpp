#include "engine/EngineGlobals.h"
#include "engine/GranularBuffer.h"
#include "engine/SampleCatalogue.h"

#include <benchmark/benchmark.h>

namespace
{
    ThumpData catalogueEntry (const juce::String& name)
    {
        for (const auto& entry : *SampleCatalogue::fullCatalogue())
            if (entry.name == name)
                return entry;
        return {};
    }

    // One full texture build from the default grain source. Each iteration alternates the
    // source with another so that every setSource really rebuilds; only the snare builds are
    // timed.
    void BM_GranularBuildSnare (benchmark::State& state)
    {
        EngineGlobals::setSampleRate (44100.0);
        const auto snare = catalogueEntry ("snare_5");
        const auto other = catalogueEntry ("snare_1");
        GranularBuffer grains (nullptr, ThumpData(), 192000, 1.0f);

        for (auto _ : state)
        {
            state.PauseTiming();
            grains.setSource (other);
            state.ResumeTiming();

            grains.setSource (snare);
            benchmark::DoNotOptimize (grains.isReady());
        }

        if (! grains.isReady())
            state.SkipWithError ("snare_5 did not build");
    }
} // namespace

BENCHMARK (BM_GranularBuildSnare)->Unit (benchmark::kMillisecond);
