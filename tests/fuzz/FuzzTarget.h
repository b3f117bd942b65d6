#pragma once

#include <juce_events/juce_events.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// libFuzzer's entry point, defined by each target.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

// What the fuzz targets share: the framework set up as inside a host, with one scenario object
// that lives for the whole fuzzing process (building an engine per input would dominate the time).
template <typename Scenario>
struct FuzzProcess
{
    juce::ScopedJuceInitialiser_GUI framework;
    Scenario scenario;
};

// A broken promise becomes a crash, so that libFuzzer stops and keeps the input.
inline void crashOnBrokenPromise (const std::string& broken)
{
    if (broken.empty())
        return;
    std::fprintf (stderr, "\n==== broken promise: %s\n", broken.c_str());
    std::abort();
}
