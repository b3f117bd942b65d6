#pragma once

#include <array>

// The plug-in's 32 parameters: index, host-visible name, automatable flag and the value the
// processor's constructor writes before the default state is applied.
namespace ParameterTable
{
    constexpr int numParameters = 32;

    struct Info
    {
        const char* hostName; // empty for parameters the host sees without a name
        bool automatable;
        double initialValue;
    };

    const Info& info (int index);

    bool isValidIndex (int index) noexcept;

    // Choice parameters store choice n as n / 100; switches are on above 0.
    int choiceIndex (double value) noexcept;
    bool isSwitchOn (double value) noexcept;

    // The value rounded to float and widened back: the only values the array ever holds.
    inline double toStoredValue (float value) noexcept { return static_cast<double> (value); }

    // Indices with a meaning beyond their number, as the engine and editor refer to them.
    namespace Index
    {
        constexpr int startPitch = 0, endPitch = 1, pitchSpeed = 2, time = 3, dist = 4;
        constexpr int noiseVolume = 5, noiseLength = 6, noiseColor = 7, click = 8;
        constexpr int thumpVolume = 9, thumpLength = 10, thumpColor = 11;
        constexpr int invertPhase = 13, lockToNote = 14;
        constexpr int lowEq = 15, midEq = 16, highEq = 17;
        constexpr int subMix = 18, pm = 19, tune = 20, env = 21, velocity = 23;
        constexpr int distortionType = 24, pitchShape = 25, bodyType = 26, reverb = 27;
        constexpr int grainLevel = 28, grainEnvelope = 29, grainDuck = 30, grainColor = 31;
    } // namespace Index
} // namespace ParameterTable
