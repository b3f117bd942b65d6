#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Cuts a block at each of its MIDI events, in time order. For every piece of n > 0 samples
// starting at s it calls renderPiece (s, n); after the piece that ends at an event it calls
// handleEvent (message). Events at negative positions and at or after the block end are skipped;
// events at one position are handled one after another with nothing rendered between them.
template <typename RenderPiece, typename HandleEvent>
void splitBlockAtMidiEvents (const juce::MidiBuffer& midi, int numSamples,
                             RenderPiece&& renderPiece, HandleEvent&& handleEvent)
{
    int start = 0;
    int remaining = numSamples;

    auto event = midi.findNextSamplePosition (0);
    const auto end = midi.cend();

    while (remaining > 0)
    {
        const bool eventInPiece = event != end && (*event).samplePosition < start + remaining;
        const int pieceLength = eventInPiece ? (*event).samplePosition - start : remaining;

        if (pieceLength > 0)
            renderPiece (start, pieceLength);

        if (eventInPiece)
        {
            handleEvent ((*event).getMessage());
            ++event;
        }

        if (pieceLength >= remaining)
            break;

        start += pieceLength;
        remaining -= pieceLength;
    }
}
