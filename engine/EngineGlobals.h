#pragma once

#include <array>
#include <atomic>

// Values shared by every engine object of every plug-in instance in the process.
namespace EngineGlobals
{
    // The host sample rate as a float, and its ratio to 44100. Written by the processor's
    // prepare step and before each MIDI event (audio thread); read by voices, re-render threads
    // and the editor. Atomics, so that a reader never sees a torn value.
    float currentSampleRate() noexcept;
    float rateRatio() noexcept;

    // Sets both values from a host rate.
    void setSampleRate (double hostRate) noexcept;

    // The equal-tempered MIDI note frequencies, entry 69 = 440 Hz, built once by repeated
    // multiplication by 2^(1/12) in extended precision.
    const std::array<double, 128>& noteFrequencyTable() noexcept;
} // namespace EngineGlobals
