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

    // Which decoders to try, in order: the basic set plus MP3, or WAV then MP3 only (the grain
    // layer's sources).
    enum class Formats
    {
        all,
        wavThenMp3
    };

    namespace detail
    {
        inline void registerFormats (juce::AudioFormatManager& manager, Formats formats)
        {
            if (formats == Formats::all)
                manager.registerBasicFormats();
            else
                manager.registerFormat (new juce::WavAudioFormat(), false);
            manager.registerFormat (new juce::MP3AudioFormat(), false);
        }

        // A reader with no channels or no frames has nothing to play: treat it as no reader.
        inline bool isUsable (const juce::AudioFormatReader& reader) noexcept
        {
            return reader.numChannels > 0 && reader.lengthInSamples > 0;
        }

        // Tries the formats in turn; makeStream gives a fresh stream for a format, or nullptr to
        // pass that format over. The first usable reader wins and owns its stream.
        template <typename MakeStream>
        std::unique_ptr<juce::AudioFormatReader> firstUsableReader (Formats formats, MakeStream&& makeStream)
        {
            juce::AudioFormatManager manager;
            registerFormats (manager, formats);

            for (int i = 0; i < manager.getNumKnownFormats(); ++i)
            {
                auto* format = manager.getKnownFormat (i);
                std::unique_ptr<juce::InputStream> stream = makeStream (*format);
                if (stream == nullptr)
                    continue;

                // On success the reader owns the stream; on failure the format leaves it to us.
                std::unique_ptr<juce::AudioFormatReader> reader (format->createReaderFor (stream.get(), false));
                if (reader == nullptr)
                    continue;

                stream.release();
                if (isUsable (*reader))
                    return reader;
            }

            return nullptr;
        }
    } // namespace detail

    // Tries each format in turn on the bytes; the first usable reader wins. The bytes must
    // outlive the reader. Returns nullptr when no format accepts them.
    inline std::unique_ptr<juce::AudioFormatReader> openReader (const void* data, size_t size,
                                                                Formats formats = Formats::all)
    {
        if (data == nullptr || size == 0)
            return nullptr;

        return detail::firstUsableReader (formats, [&] (juce::AudioFormat&) -> std::unique_ptr<juce::InputStream>
                                          { return std::make_unique<juce::MemoryInputStream> (data, size, false); });
    }

    // Opens the file with the first format that claims its type and yields a usable reader.
    inline std::unique_ptr<juce::AudioFormatReader> openReader (const juce::File& file, Formats formats = Formats::all)
    {
        if (! file.existsAsFile())
            return nullptr;

        return detail::firstUsableReader (formats, [&] (juce::AudioFormat& format) -> std::unique_ptr<juce::InputStream>
                                          { return format.canHandleFile (file) ? file.createInputStream() : nullptr; });
    }

    // Safe form of juce::File for a stored path: a relative or empty path names no file.
    inline std::unique_ptr<juce::AudioFormatReader> openReader (const juce::String& path, Formats formats = Formats::all)
    {
        if (! juce::File::isAbsolutePath (path))
            return nullptr;
        return openReader (juce::File (path), formats);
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
