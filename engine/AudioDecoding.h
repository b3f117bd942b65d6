#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>

// Opening and reading sample sources (embedded bytes or user files) with the framework's basic
// formats (WAV, AIFF, FLAC, Ogg Vorbis) plus MP3. A user file can be anything, so every reader
// is checked before use and every read is capped: at most maxFrames frames of at most
// maxChannels channels are ever decoded, whatever the header claims.
namespace AudioDecoding
{
    // Ten seconds at 44100 Hz: far more than any sample layer plays.
    inline constexpr int maxFrames = 441000;
    // Only channel 0 is played; a second channel is kept for display and stereo sources.
    inline constexpr int maxChannels = 2;

    namespace detail
    {
        inline void registerFormats (juce::AudioFormatManager& manager)
        {
            manager.registerBasicFormats();
            manager.registerFormat (new juce::MP3AudioFormat(), false);
        }

        // A reader with no channels or no frames has nothing to play: treat it as no reader.
        inline bool isUsable (const juce::AudioFormatReader& reader) noexcept
        {
            return reader.numChannels > 0 && reader.lengthInSamples > 0;
        }
    } // namespace detail

    // Tries each format in turn on the same (rewound) stream; the first usable reader wins.
    // The bytes must outlive the reader. Returns nullptr when no format accepts them.
    inline std::unique_ptr<juce::AudioFormatReader> openReader (const void* data, size_t size)
    {
        if (data == nullptr || size == 0)
            return nullptr;

        juce::AudioFormatManager manager;
        detail::registerFormats (manager);

        for (int i = 0; i < manager.getNumKnownFormats(); ++i)
        {
            auto stream = std::make_unique<juce::MemoryInputStream> (data, size, false);
            // On success the reader owns the stream; on failure the format leaves it to us.
            std::unique_ptr<juce::AudioFormatReader> reader (manager.getKnownFormat (i)->createReaderFor (stream.get(), false));
            if (reader == nullptr)
                continue;

            stream.release();
            if (detail::isUsable (*reader))
                return reader;
        }

        return nullptr;
    }

    // Opens the file with the first format that claims its type and yields a usable reader.
    inline std::unique_ptr<juce::AudioFormatReader> openReader (const juce::File& file)
    {
        if (! file.existsAsFile())
            return nullptr;

        juce::AudioFormatManager manager;
        detail::registerFormats (manager);

        for (int i = 0; i < manager.getNumKnownFormats(); ++i)
        {
            auto* format = manager.getKnownFormat (i);
            if (! format->canHandleFile (file))
                continue;

            auto stream = file.createInputStream();
            if (stream == nullptr)
                continue;

            std::unique_ptr<juce::AudioFormatReader> reader (format->createReaderFor (stream.get(), false));
            if (reader == nullptr)
                continue;

            stream.release();
            if (detail::isUsable (*reader))
                return reader;
        }

        return nullptr;
    }

    // Safe form of juce::File for a stored path: a relative or empty path names no file.
    inline std::unique_ptr<juce::AudioFormatReader> openReader (const juce::String& path)
    {
        if (! juce::File::isAbsolutePath (path))
            return nullptr;
        return openReader (juce::File (path));
    }

    // Reads the start of the reader into dest, resized to
    // min(reader channels, channelLimit) x max(min(reader length, frameLimit), minFrames) and
    // silent past the decoded part. Returns false (dest untouched) for an unusable reader.
    inline bool readCapped (juce::AudioFormatReader& reader, juce::AudioBuffer<float>& dest,
                            int frameLimit = maxFrames, int channelLimit = maxChannels, int minFrames = 0)
    {
        if (! detail::isUsable (reader) || frameLimit <= 0 || channelLimit <= 0)
            return false;

        const auto framesToRead = static_cast<int> (std::min<juce::int64> (reader.lengthInSamples, frameLimit));
        const auto channels = static_cast<int> (std::min<juce::int64> (reader.numChannels, channelLimit));
        const auto length = std::max (framesToRead, minFrames);

        dest.setSize (channels, length, false, false, false);
        dest.clear();
        // Both flags set: reader channel c goes to buffer channel c for every buffer channel.
        reader.read (&dest, 0, framesToRead, 0, true, true);

        // A floating-point file may hold NaN or infinity; such samples become silence so that
        // nothing downstream (normalisation, filters, reverb) is poisoned by them.
        for (int c = 0; c < channels; ++c)
        {
            auto* samples = dest.getWritePointer (c);
            for (int i = 0; i < framesToRead; ++i)
                if (! std::isfinite (samples[i]))
                    samples[i] = 0.0f;
        }
        return true;
    }
} // namespace AudioDecoding
