#pragma once

#include "engine/KickBuffer.h"
#include "engine/RebuildSchedule.h"
#include "events/EventAggregator.h"
#include "processor/ParameterValues.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <memory>

class OrviDorvoAudioProcessor;

// Turns MIDI note-ons into kicks. The processor holds getLock() for the synthesiser part of every
// audio block.
class DorvoSynthesizer : public juce::Synthesiser,
                         public EventListener
{
public:
    DorvoSynthesizer (OrviDorvoAudioProcessor& processor,
                      const ParameterValues* parameters,
                      std::shared_ptr<KickBuffer> audioKickBuffer,
                      std::shared_ptr<EventAggregator> aggregator);
    ~DorvoSynthesizer() override;

    // Audio thread, synthesiser lock held: the block-start step that starts pending rebuilds.
    void maintainKickBuffers();

    // Audio thread, synthesiser lock held: renders the voices over [start, start + numSamples).
    void renderPiece (juce::AudioBuffer<float>& buffer, int start, int numSamples);

    // Audio thread, synthesiser lock held: one MIDI event at a cut of the block.
    void handleMidiEvent (const juce::MidiMessage& message);

    // Audio thread: the note-on entry point.
    void playNote (const juce::MidiMessage& message);

    // Any thread: marks the buffer stale and schedules both kick-buffer rebuilds.
    void scheduleRebuild (KickBuffer& buffer);

    void handleEvent (int id, int payload) override;

    // The synthesiser lock: held by the audio thread for the synthesiser part of every block and
    // by readers of the display kick buffer that must not meet a block (the WAV export).
    juce::CriticalSection& getLock() noexcept { return lock; }

    bool isAudioRebuildForced() const noexcept { return forceAudioRebuild.load(); }
    bool isGuiRebuildForced() const noexcept { return forceGuiRebuild.load(); }
    const RebuildSchedule& getAudioSchedule() const noexcept { return audioSchedule; }
    const RebuildSchedule& getGuiSchedule() const noexcept { return guiSchedule; }

private:
    juce::CriticalSection lock;
    OrviDorvoAudioProcessor& processor;
    const ParameterValues* parameters;
    std::shared_ptr<KickBuffer> audioKickBuffer;

    std::atomic<bool> forceAudioRebuild { true };
    std::atomic<bool> forceGuiRebuild { true };
    RebuildSchedule audioSchedule;
    RebuildSchedule guiSchedule;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DorvoSynthesizer)
};
