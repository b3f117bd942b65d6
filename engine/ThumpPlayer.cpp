#include "engine/ThumpPlayer.h"

#include "engine/AudioDecoding.h"
#include "engine/EngineGlobals.h"
#include "engine/SampleCatalogue.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr int volumeParameter = 9;
    constexpr int fadeParameter = 10;
    constexpr int colourParameter = 11;

    constexpr double pi = juce::MathConstants<double>::pi;

    // The sample is treated as 44100 Hz material whatever rate its file declares.
    constexpr double materialRate = 44100.0;

    // Players currently passing a change on to their linked players, on this thread. A player
    // found here is already being changed further up the call chain (a link cycle).
    thread_local std::vector<const ThumpPlayer*> playersPassingOn;

    struct ScopedPassOn
    {
        explicit ScopedPassOn (const ThumpPlayer* p) : player (p) { playersPassingOn.push_back (player); }
        ~ScopedPassOn() { playersPassingOn.erase (std::find (playersPassingOn.begin(), playersPassingOn.end(), player)); }

        static bool isActive (const ThumpPlayer* p)
        {
            return std::find (playersPassingOn.begin(), playersPassingOn.end(), p) != playersPassingOn.end();
        }

        const ThumpPlayer* player;
    };

    // Decodes at most AudioDecoding::maxFrames frames (padded to minLength) and normalises
    // channel 0 to a peak of 1, boosting by at most 2. False when there is no usable reader.
    bool decodeNormalised (std::unique_ptr<juce::AudioFormatReader> reader, juce::AudioBuffer<float>& decoded, int minLength)
    {
        if (reader == nullptr
            || ! AudioDecoding::readCapped (*reader, decoded, AudioDecoding::maxFrames, AudioDecoding::maxChannels, minLength))
            return false;

        const float peak = decoded.getMagnitude (0, 0, decoded.getNumSamples());
        if (peak > 0.0f)
        {
            const float gain = std::min (2.0f, 1.0f / peak);
            if (gain != 1.0f)
                decoded.applyGain (gain);
        }
        return true;
    }
} // namespace

//==============================================================================
ThumpPlayer::ThumpPlayer (const ParameterValues* parametersToUse, std::shared_ptr<EventAggregator> aggregatorToUse,
                          const juce::String& nameSuffix)
    : EventListener (std::move (aggregatorToUse)), parameters (parametersToUse)
{
    static int instanceCount = 0;

    const juce::ScopedLock sl (thumpLock());
    listenerName = "ThumpPlayer" + juce::String (instanceCount++) + nameSuffix;

    source.setSize (2, minimumLength);
    source.clear();
    coloured.setSize (2, minimumLength);
    coloured.clear();

    setSample (SampleCatalogue::thumpList().front());
    resetForNote();
}

juce::CriticalSection& ThumpPlayer::thumpLock()
{
    static juce::CriticalSection lock;
    return lock;
}

double ThumpPlayer::parameter (int index, double fallback) const noexcept
{
    return parameters != nullptr ? (*parameters)[index] : fallback;
}

//==============================================================================
void ThumpPlayer::setSample (const ThumpData& entry)
{
    // An embedded entry needs its bytes; anything else (no name, no bytes) needs a path.
    const bool namesSomething = (entry.name.isEmpty() || entry.size < 1) ? entry.path.isNotEmpty()
                                                                         : entry.data != nullptr;
    if (! namesSomething || ScopedPassOn::isActive (this))
        return;

    // Decoding happens outside thumpLock() so that a voice waits only for the swap, not for the
    // decoder; the lock is held for every change of state.
    if (entry.name.isNotEmpty() && entry.isEmbedded())
    {
        juce::AudioBuffer<float> decoded;
        if (decodeNormalised (AudioDecoding::openReader (entry.data, static_cast<size_t> (entry.size)), decoded, minimumLength))
        {
            const juce::ScopedLock sl (thumpLock());
            install (decoded);
            currentEntry = entry;
        }
    }
    else
    {
        loadFileHere (entry.path);
    }

    std::vector<std::shared_ptr<ThumpPlayer>> toPassOn;
    {
        const juce::ScopedLock sl (thumpLock());
        toPassOn = linked;
        enabled = true;
    }

    const ScopedPassOn passing (this);
    for (auto& player : toPassOn)
        if (player != nullptr)
            player->setSample (entry);
}

void ThumpPlayer::setSampleByName (const juce::String& name)
{
    const auto& list = SampleCatalogue::thumpList();
    const auto found = std::find_if (list.begin(), list.end(), [&name] (const ThumpData& e) { return e.name == name; });
    if (found != list.end())
        setSample (*found);
}

void ThumpPlayer::loadFile (const juce::String& path)
{
    if (ScopedPassOn::isActive (this))
        return;

    loadFileHere (path);

    std::vector<std::shared_ptr<ThumpPlayer>> toPassOn;
    {
        const juce::ScopedLock sl (thumpLock());
        toPassOn = linked;
    }

    const ScopedPassOn passing (this);
    for (auto& player : toPassOn)
        if (player != nullptr)
            player->loadFile (path);
}

bool ThumpPlayer::loadFileHere (const juce::String& path)
{
    juce::AudioBuffer<float> decoded;
    const bool ok = decodeNormalised (AudioDecoding::openReader (path), decoded, minimumLength);

    const juce::ScopedLock sl (thumpLock());
    if (ok)
        install (decoded);
    // The entry names the file even when it could not be read, so that the chooser shows what
    // the user picked; the previous sound keeps playing.
    currentEntry = ThumpData ({}, nullptr, 0, path);
    return ok;
}

void ThumpPlayer::install (juce::AudioBuffer<float>& decoded)
{
    // Allocate the coloured copy before taking the lock; the swap itself is cheap.
    juce::AudioBuffer<float> freshColoured (decoded.getNumChannels(), decoded.getNumSamples());
    freshColoured.clear();

    const juce::ScopedLock sl (thumpLock());
    std::swap (source, decoded);
    std::swap (coloured, freshColoured);
    prepare();
    enabled = true;
}

void ThumpPlayer::link (std::shared_ptr<ThumpPlayer> player)
{
    const juce::ScopedLock sl (thumpLock());
    linked.push_back (std::move (player));
    hasLinked = true;
}

void ThumpPlayer::follow (std::shared_ptr<ThumpPlayer> player)
{
    {
        const juce::ScopedLock sl (thumpLock());
        followed = player;
    }
    if (player != nullptr)
        setSample (player->getCurrentEntry());
}

//==============================================================================
void ThumpPlayer::prepare()
{
    const juce::ScopedLock sl (thumpLock());
    if (source.getNumChannels() == 0 || coloured.getNumChannels() == 0)
        return;

    // "Thump color": below the middle a one-pole low-pass sweeping up from 50 Hz, above it the
    // complementary high-pass (input minus low-pass) sweeping up to 10 kHz; the middle is the
    // sample as it is.
    const float colour = static_cast<float> (parameter (colourParameter, 0.5));
    const float x = colour <= 0.5f ? 2.0f * colour : 2.0f * (colour - 0.5f);
    const float corner = 50.0f + 9950.0f * x * x;
    float rate = EngineGlobals::currentSampleRate();
    if (! (rate > 0.0f))
        rate = static_cast<float> (materialRate);
    const float k = std::exp (-6.2831855f * corner / rate);

    const int length = std::min (source.getNumSamples(), coloured.getNumSamples());
    const float* in = source.getReadPointer (0);
    float* out = coloured.getWritePointer (0);

    // The filter memory carries on from the previous run; resetForNote() clears it.
    if (colour < 0.5f)
    {
        for (int i = 0; i < length; ++i)
        {
            filterMemory = in[i] * (1.0f - k) + filterMemory * k;
            out[i] = juce::jlimit (-1.0f, 1.0f, filterMemory);
        }
    }
    else if (colour > 0.5f)
    {
        for (int i = 0; i < length; ++i)
        {
            filterMemory = in[i] * (1.0f - k) + filterMemory * k;
            out[i] = juce::jlimit (-1.0f, 1.0f, in[i] - filterMemory);
        }
    }
    else
    {
        std::copy (in, in + length, out);
    }
}

void ThumpPlayer::resetForNote()
{
    const juce::ScopedLock sl (thumpLock());
    readPosition = 0;
    resampledCount = 0;
    fadePhase = 0.0f;
    volume = static_cast<float> (parameter (volumeParameter, 0.5));
    fadeSeconds.store (static_cast<float> (parameter (fadeParameter, 0.0)) * 0.07f + 0.001f);
    filterMemory = 0.0f;
    finished.store (false);
    needsPrepare = true;
}

//==============================================================================
// Playback, per output sample: check, write, then advance.
//  - check: the sample about to be read lies inside the source and the fade phase has not
//    passed pi (a guard; the advance step below normally stops first);
//  - write: out[k] = coloured[i] * volume * (0.5 + 0.5 cos(fadePhase));
//  - advance: if the next read would pass the last sample, or the next phase would exceed pi,
//    set finished and stop for the rest of the note without advancing; otherwise step the read
//    position and the phase.
// So the last sample written is the last one whose phase is at most pi, and `finished` is set
// in the same call that writes it. A finished note writes nothing more until resetForNote().
void ThumpPlayer::render (float* out, int numSamples)
{
    const juce::ScopedLock sl (thumpLock());
    if (! enabled || out == nullptr || numSamples <= 0)
        return;

    if (needsPrepare)
    {
        needsPrepare = false;
        prepare();
    }

    if (finished.load (std::memory_order_relaxed) || coloured.getNumChannels() == 0)
        return;

    const int length = std::min (source.getNumSamples(), coloured.getNumSamples());
    const float fade = fadeSeconds.load (std::memory_order_relaxed);
    const float* src = coloured.getReadPointer (0);

    if (std::abs (EngineGlobals::currentSampleRate() - static_cast<float> (materialRate)) <= 1000.0f)
        renderAtHostRate (out, numSamples, src, length, fade);
    else
        renderResampled (out, numSamples, src, length, fade);
}

void ThumpPlayer::renderAtHostRate (float* out, int numSamples, const float* src, int length, float fade) noexcept
{
    const auto phaseStep = static_cast<float> (pi / (static_cast<double> (fade) * materialRate));

    for (int k = 0; k < numSamples; ++k)
    {
        if (readPosition < 0 || readPosition >= length || static_cast<double> (fadePhase) > pi)
        {
            finished.store (true, std::memory_order_relaxed);
            return;
        }

        const double envelope = 0.5 + 0.5 * std::cos (static_cast<double> (fadePhase));
        out[k] = static_cast<float> (src[readPosition] * volume * envelope);

        const float nextPhase = fadePhase + phaseStep;
        if (readPosition + 1 >= length || static_cast<double> (nextPhase) > pi)
        {
            finished.store (true, std::memory_order_relaxed);
            return;
        }
        fadePhase = nextPhase;
        ++readPosition;
    }
}

// Any other host rate: the sample is played at its own 44100 Hz pace by dropping or repeating
// samples, step = 44100 / host rate source samples per output sample; the fade lasts the same
// time as at 44100. Output sample k of a note reads source sample floor (k * step), counted from
// the note start, so a kick reads the same samples whatever calls it is rendered in.
void ThumpPlayer::renderResampled (float* out, int numSamples, const float* src, int length, float fade) noexcept
{
    const float ratio = EngineGlobals::rateRatio();
    if (! (ratio > 0.0f) || ! std::isfinite (ratio))
        return;

    const double step = 1.0 / static_cast<double> (ratio);
    if (step > 1.0e7) // a host rate below 0.005 Hz: nothing sensible to play
        return;
    const auto phaseStep = static_cast<float> (step * pi / (static_cast<double> (fade) * materialRate));
    const auto sourceIndex = [step] (juce::int64 count) { return static_cast<juce::int64> (static_cast<double> (count) * step); };

    for (int k = 0; k < numSamples; ++k)
    {
        const auto index = sourceIndex (resampledCount);
        if (index >= length || static_cast<double> (fadePhase) > pi)
        {
            finished.store (true, std::memory_order_relaxed);
            return;
        }

        const double envelope = 0.5 + 0.5 * std::cos (static_cast<double> (fadePhase));
        out[k] = static_cast<float> (src[index] * volume * envelope);

        const float nextPhase = fadePhase + phaseStep;
        if (sourceIndex (resampledCount + 1) >= length || static_cast<double> (nextPhase) > pi)
        {
            finished.store (true, std::memory_order_relaxed);
            return;
        }
        ++resampledCount;
        fadePhase = nextPhase;
    }
}

//==============================================================================
bool ThumpPlayer::isFinished() const noexcept { return finished.load (std::memory_order_relaxed); }

float ThumpPlayer::getFadeSeconds() const noexcept { return fadeSeconds.load (std::memory_order_relaxed); }

ThumpData ThumpPlayer::getCurrentEntry() const
{
    const juce::ScopedLock sl (thumpLock());
    return currentEntry;
}

int ThumpPlayer::getLength() const
{
    const juce::ScopedLock sl (thumpLock());
    return source.getNumSamples();
}
