#include "processor/PluginProcessor.h"
#include "support/ProcessorHarness.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <fstream>
#include <memory>
#include <unistd.h>
#include <vector>

// Many instances in one process, as a session with a kick on many tracks loads them: the time to
// construct each and the memory each one holds.

namespace
{
    // Bytes the heap has handed out and not got back, small blocks and mapped ones alike.
    double heapBytesInUse()
    {
        const auto info = mallinfo2();
        return static_cast<double> (info.uordblks + info.hblkhd);
    }

    // The process's resident set: every page touched, thread stacks and static data included.
    double residentBytes()
    {
        std::ifstream statm ("/proc/self/statm");
        long pages = 0, resident = 0;
        statm >> pages >> resident;
        return static_cast<double> (resident) * static_cast<double> (sysconf (_SC_PAGESIZE));
    }

    using Harnesses = std::vector<std::unique_ptr<ProcessorHarness>>;

    // Runs blocks on every instance until all kick buffers are rebuilt, as a host playing them.
    void settle (Harnesses& hosts)
    {
        const auto allSettled = [&]
        {
            for (const auto& host : hosts)
                if (! host->processor.getSynthesizer()->areKickBuffersSettled())
                    return false;
            return true;
        };
        while (! allSettled())
        {
            for (auto& host : hosts)
                host->render (host->blockSize);
            juce::Thread::sleep (5);
        }
    }
} // namespace

// Constructing range(0) processors one after another, the earlier ones still alive.
// "s_per_instance" is the construction time of one instance.
static void BM_ConstructInstances (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto count = static_cast<size_t> (state.range (0));
    std::vector<std::unique_ptr<OrviDorvoAudioProcessor>> processors;
    processors.reserve (count);

    for (auto _ : state)
    {
        for (size_t i = 0; i < count; ++i)
            processors.push_back (std::make_unique<OrviDorvoAudioProcessor>());

        state.PauseTiming();
        processors.clear();
        state.ResumeTiming();
    }

    state.counters["s_per_instance"] = benchmark::Counter (static_cast<double> (count),
                                                           benchmark::Counter::kIsIterationInvariantRate
                                                               | benchmark::Counter::kInvert);
}
BENCHMARK (BM_ConstructInstances)->Arg (1)->Arg (32)->Unit (benchmark::kMillisecond)->UseRealTime();

// The memory range(0) instances hold once constructed, prepared at 44.1 kHz and played until
// their kick buffers are rebuilt, per instance: "heap_MiB" from the allocator's own count
// (mallinfo2), "rss_MiB" from the resident set (/proc/self/statm). One instance is made and
// played first, so that what the process builds once (sample catalogue, tables, the framework's
// singletons) is not counted.
static void BM_MemoryPerInstance (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto count = static_cast<size_t> (state.range (0));
    {
        Harnesses first;
        first.push_back (std::make_unique<ProcessorHarness>());
        settle (first);
    }

    double heap = 0.0, resident = 0.0;
    for (auto _ : state)
    {
        malloc_trim (0);
        const double heapBefore = heapBytesInUse();
        const double residentBefore = residentBytes();

        Harnesses hosts;
        for (size_t i = 0; i < count; ++i)
            hosts.push_back (std::make_unique<ProcessorHarness>());
        settle (hosts);

        heap = (heapBytesInUse() - heapBefore) / static_cast<double> (count);
        resident = (residentBytes() - residentBefore) / static_cast<double> (count);

        state.PauseTiming();
        hosts.clear();
        state.ResumeTiming();
    }

    constexpr double mebibyte = 1024.0 * 1024.0;
    state.counters["heap_MiB"] = heap / mebibyte;
    state.counters["rss_MiB"] = resident / mebibyte;
}
BENCHMARK (BM_MemoryPerInstance)->Arg (32)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
