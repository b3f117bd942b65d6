#pragma once

#include <juce_core/juce_core.h>

// The texts of the host-saved state: the "dorvo" element with the 32 parameter values and the
// thump and grain choices.
namespace StateFormat
{
    // A parameter value as the state stores it: 20 significant digits in the shortest general
    // form ("0.20900000631809234619", "1", "0.5", "0").
    juce::String formatValue (double value);

    // A stored value text read back: text that does not start with a number, or a number that is
    // not finite as a float, reads as 0.
    double parseValue (const juce::String& text);

    // "param_<index>".
    juce::String attributeName (int index);

    // The state a new instance starts from.
    const char* defaultStateText();
} // namespace StateFormat
