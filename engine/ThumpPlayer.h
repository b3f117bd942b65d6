#pragma once

#include "engine/ThumpData.h"
#include "events/EventAggregator.h"
#include "processor/ParameterValues.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

// The thump layer: a short decoded sample, its tone-coloured copy and the playback state of the
// current note. All state is guarded by thumpLock(), a process-wide recursive lock.
class ThumpPlayer : public EventListener
{
public:
    // Loads the first entry of the curated thump list, then resets as at a note start.
    ThumpPlayer (const ParameterValues* parameters, std::shared_ptr<EventAggregator> aggregator,
                 const juce::String& nameSuffix);

    static juce::CriticalSection& thumpLock();

    // Message or host thread. Loads an entry (embedded or user file) and passes it on to the
    // linked players.
    void setSample (const ThumpData& entry);
    // Finds the curated entry with exactly this name; nothing happens when there is none.
    void setSampleByName (const juce::String& name);
    // Loads a user file; the current entry becomes (no name, no data, the path).
    void loadFile (const juce::String& path);

    void link (std::shared_ptr<ThumpPlayer> player);
    void follow (std::shared_ptr<ThumpPlayer> player);

    // Rebuilds the coloured copy from the source with the current "thump color".
    void prepare();

    // Voice note start (audio or re-render thread, voice lock held): resets playback.
    void resetForNote();

    // Voice render (voice lock held): the thump layer's step for one call, writing into out[0, n).
    // Takes thumpLock() itself.
    void render (float* out, int numSamples);

    bool isFinished() const noexcept;
    float getFadeSeconds() const noexcept;
    ThumpData getCurrentEntry() const;
    int getLength() const;

    // Readers hold thumpLock(): channel 0 of the coloured copy (the thump display).
    const juce::AudioBuffer<float>& getColouredBuffer() const noexcept { return coloured; }
    const juce::AudioBuffer<float>& getSourceBuffer() const noexcept { return source; }

    void handleEvent (int, int) override {}

private:
    // The implementation adds its members here.
    juce::AudioBuffer<float> source;
    juce::AudioBuffer<float> coloured;
};
