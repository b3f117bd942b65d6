#pragma once

#include <juce_core/juce_core.h>

// A folder of its own for one test's files, under the temp folder, removed with everything in it
// when the test ends. Its name is unique, so test processes running side by side never share one.
class ScratchFolder
{
public:
    ScratchFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("dorvo_test_" + juce::Uuid().toString()))
    {
        folder.createDirectory();
    }

    ~ScratchFolder() { folder.deleteRecursively(); }

    const juce::File& getFile() const noexcept { return folder; }

private:
    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (ScratchFolder)
};
