#include "processor/PluginProcessor.h"

#include "engine/EngineGlobals.h"
#include "events/EventIds.h"
#include "processor/DorvoParameter.h"
#include "processor/MidiBlockSplitter.h"

OrviDorvoAudioProcessor::OrviDorvoAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      EventListener (std::make_shared<EventAggregator> ("OrviDorvoEventAggregator"))
{
    listenerName = "OrviDorvoAudioProcessor";

    for (int i = 0; i < ParameterTable::numParameters; ++i)
    {
        auto parameter = std::make_unique<DorvoParameter> (*this, i);
        hostParameters[static_cast<size_t> (i)] = parameter.get();
        addParameter (parameter.release());
    }

    parameters.fill (0.5);

    audioKickBuffer = std::make_shared<KickBuffer> (aggregator, KickBuffer::defaultChannels,
                                                    KickBuffer::defaultCapacity);
    audioKickBuffer->clear();

    synthesizer = std::make_shared<DorvoSynthesizer> (*this, &parameters, audioKickBuffer, aggregator);

    parameters.fill (0.5);
    for (int i = 0; i < ParameterTable::numParameters; ++i)
        parameters.set (i, ParameterTable::info (i).initialValue);

    EngineGlobals::noteFrequencyTable();
    reverb.reset();
}

OrviDorvoAudioProcessor::~OrviDorvoAudioProcessor()
{
    {
        const juce::ScopedLock sl (EventAggregator::getDispatchLock());
        aggregator->unsubscribe (this);
    }
    audioKickBuffer.reset();
    synthesizer.reset();
}

//==============================================================================
void OrviDorvoAudioProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
    EngineGlobals::setSampleRate (sampleRate);
}

void OrviDorvoAudioProcessor::refreshEngineSampleRate() const noexcept
{
    // Before the host has told us a rate there is none to refresh from.
    if (getSampleRate() > 0.0)
        EngineGlobals::setSampleRate (getSampleRate());
}

void OrviDorvoAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        buffer.clear (c, 0, buffer.getNumSamples());

    renderSynthesiser (buffer, midi);

    reverb.process (buffer, parameters[ParameterTable::Index::reverb], EngineGlobals::currentSampleRate());
    outputLimiter.process (buffer);
}

void OrviDorvoAudioProcessor::renderSynthesiser (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi)
{
    const juce::ScopedLock sl (synthesizer->getLock());

    synthesizer->maintainKickBuffers();

    splitBlockAtMidiEvents (
        midi, buffer.getNumSamples(),
        [&] (int start, int numSamples) { synthesizer->renderPiece (buffer, start, numSamples); },
        [&] (const juce::MidiMessage& message)
        {
            refreshEngineSampleRate();
            synthesizer->handleMidiEvent (message);
        });
}

//==============================================================================
juce::AudioProcessorEditor* OrviDorvoAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

void OrviDorvoAudioProcessor::setCurrentProgram (int)
{
    synthesizer->scheduleRebuild (*audioKickBuffer);
}

void OrviDorvoAudioProcessor::getStateInformation (juce::MemoryBlock&)
{
}

void OrviDorvoAudioProcessor::setStateInformation (const void*, int)
{
}

//==============================================================================
void OrviDorvoAudioProcessor::setParameter (int index, float value)
{
    if (! ParameterTable::isValidIndex (index))
        return;

    parameters.set (index, ParameterTable::toStoredValue (value));
    synthesizer->scheduleRebuild (*audioKickBuffer);
    aggregator->post (EventIds::ParameterChanged, index);
}

double OrviDorvoAudioProcessor::getParameterValue (int index) const noexcept
{
    return ParameterTable::isValidIndex (index) ? parameters[index] : 0.0;
}

void OrviDorvoAudioProcessor::setParameterNotifyingHost (int index, float value)
{
    if (ParameterTable::isValidIndex (index))
        hostParameters[static_cast<size_t> (index)]->setValueNotifyingHost (value);
}

void OrviDorvoAudioProcessor::handleEvent (int, int)
{
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new OrviDorvoAudioProcessor();
}
