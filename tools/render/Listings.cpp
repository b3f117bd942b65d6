#include "Listings.h"

#include "engine/SampleCatalogue.h"
#include "processor/PluginProcessor.h"

std::string describeParameters (OrviDorvoAudioProcessor& processor, bool json)
{
    const auto& parameters = processor.getParameters();
    juce::String out;

    if (json)
    {
        juce::Array<juce::var> list;
        for (int i = 0; i < parameters.size(); ++i)
        {
            auto* p = parameters[i];
            auto* object = new juce::DynamicObject();
            object->setProperty ("index", i);
            object->setProperty ("name", p->getName (1024));
            object->setProperty ("value", processor.getParameterValue (i));
            object->setProperty ("text", p->getText (p->getValue(), 1024));
            object->setProperty ("automatable", p->isAutomatable());
            list.add (juce::var (object));
        }
        return juce::JSON::toString (juce::var (list), false).toStdString() + "\n";
    }

    out << "index  name                  value     text      automatable\n";
    for (int i = 0; i < parameters.size(); ++i)
    {
        auto* p = parameters[i];
        out << juce::String (i).paddedLeft (' ', 5) << "  "
            << (p->getName (1024).isEmpty() ? juce::String ("-") : p->getName (1024)).paddedRight (' ', 20) << "  "
            << juce::String (processor.getParameterValue (i), 6).paddedRight (' ', 8) << "  "
            << p->getText (p->getValue(), 1024).paddedRight (' ', 8) << "  "
            << (p->isAutomatable() ? "yes" : "no") << "\n";
    }
    return out.toStdString();
}

std::string describeSamples()
{
    juce::String out;
    out << "thump samples (--thump):\n";
    for (const auto& entry : SampleCatalogue::thumpList())
        out << "  " << entry.name << "\n";
    out << "grain catalogue (--grain):\n";
    if (const auto catalogue = SampleCatalogue::fullCatalogue())
        for (const auto& entry : *catalogue)
            out << "  " << entry.name << "\n";
    return out.toStdString();
}
