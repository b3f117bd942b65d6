#pragma once

#include "engine/ThumpData.h"

#include <memory>
#include <vector>

// The embedded samples: the full catalogue (every sample, the grain sources) and the curated
// thump list (the samples offered for the thump layer, in the chooser's order).
namespace SampleCatalogue
{
    // The 73 resource names in the order the catalogue walks them.
    const std::vector<juce::String>& resourceNames();

    // The bytes of a named resource ("kick_1_wav"), or {nullptr, 0} for an unknown name.
    std::pair<const void*, int> resource (const juce::String& resourceName);

    // A catalogue entry for a resource; an empty display text becomes the name cut before "_wav".
    ThumpData entryForResource (const juce::String& resourceName, const juce::String& displayText = {});

    // Any thread: the 67 samples in resource order, built on first use, then shared.
    std::shared_ptr<const std::vector<ThumpData>> fullCatalogue();

    // Any thread: the 45 curated thump samples, hihat_1 first.
    const std::vector<ThumpData>& thumpList();
} // namespace SampleCatalogue
