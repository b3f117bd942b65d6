#include "engine/DorvoSynthesizer.h"

#include "engine/EngineGlobals.h"
#include "events/EventIds.h"
#include "processor/PluginProcessor.h"

DorvoSynthesizer::DorvoSynthesizer (OrviDorvoAudioProcessor& processorToUse,
                                    const ParameterValues* parametersToUse,
                                    std::shared_ptr<KickBuffer> audioBuffer,
                                    std::shared_ptr<EventAggregator> aggregatorToUse)
    : EventListener (std::move (aggregatorToUse)),
      processor (processorToUse),
      parameters (parametersToUse),
      audioKickBuffer (std::move (audioBuffer))
{
    listenerName = "DorvoSynthesizer";
    aggregator->subscribe (EventIds::PreviewNote, this);
    aggregator->subscribe (EventIds::ParameterChanged, this);
}

DorvoSynthesizer::~DorvoSynthesizer()
{
    const juce::ScopedLock sl (EventAggregator::getDispatchLock());
    aggregator->unsubscribe (this);
}

void DorvoSynthesizer::maintainKickBuffers()
{
}

void DorvoSynthesizer::renderPiece (juce::AudioBuffer<float>&, int, int)
{
}

void DorvoSynthesizer::handleMidiEvent (const juce::MidiMessage& message)
{
    if (message.getRawDataSize() < 1 || message.getRawDataSize() > 3)
        return;

    const auto channel = message.getChannel();

    if (message.isNoteOn())
    {
        playNote (message);
        aggregator->post (EventIds::NotePlayed, 0);
    }
    else if (message.isNoteOff())
    {
        noteOff (channel, message.getNoteNumber(), message.getFloatVelocity(), true);
    }
    else if (message.isAllNotesOff() || message.isAllSoundOff())
    {
        allNotesOff (channel, true);
    }
    else if (message.isPitchWheel())
    {
        const auto wheelPos = message.getPitchWheelValue();
        lastPitchWheelValues[channel - 1] = wheelPos;
        handlePitchWheel (channel, wheelPos);
    }
    else if (message.isController())
    {
        handleController (channel, message.getControllerNumber(), message.getControllerValue());
    }
}

void DorvoSynthesizer::playNote (const juce::MidiMessage&)
{
    processor.refreshEngineSampleRate();
}

void DorvoSynthesizer::scheduleRebuild (KickBuffer& buffer)
{
    buffer.stale = true;
    forceAudioRebuild = true;
    forceGuiRebuild = true;
    audioSchedule.scheduleFromNow();
    guiSchedule.scheduleFromNow();
}

void DorvoSynthesizer::handleEvent (int, int)
{
}
