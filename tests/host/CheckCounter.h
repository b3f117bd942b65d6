#pragma once

#include <juce_core/juce_core.h>

#include <iostream>

// The host check's tally: every check counts, and a failed one prints what it expected.
namespace CheckCounter
{
    inline int failures = 0;
    inline int passes = 0;

    inline bool check (bool condition, const juce::String& what)
    {
        if (condition)
        {
            ++passes;
            return true;
        }
        ++failures;
        std::cerr << "FAILED: " << what << "\n";
        return false;
    }
} // namespace CheckCounter
