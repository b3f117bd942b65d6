#pragma once

#include <juce_core/juce_core.h>

// One sample source: an embedded sample (name plus the bytes that live for the whole process) or
// a user file (path). Two entries denote the same source when their names and paths are equal.
struct ThumpData
{
    ThumpData() = default;

    // An empty name takes the path's file name without its extension.
    ThumpData (juce::String nameToUse, const void* dataToUse, int sizeToUse, juce::String pathToUse)
        : name (std::move (nameToUse)), data (dataToUse), size (sizeToUse), path (std::move (pathToUse))
    {
        if (name.isEmpty() && path.isNotEmpty())
            name = juce::File (path).getFileNameWithoutExtension();
    }

    bool isEmbedded() const noexcept { return data != nullptr && size > 0; }
    bool sameSourceAs (const ThumpData& other) const { return name == other.name && path == other.path; }

    juce::String name;
    const void* data = nullptr; // not owned
    int size = 0;
    juce::String path;
};
