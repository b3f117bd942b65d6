#include "engine/SampleCatalogue.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    std::vector<juce::String> numbered (const char* stem, int first, int last)
    {
        std::vector<juce::String> names;
        for (int i = first; i <= last; ++i)
            names.push_back (stem + juce::String (i));
        return names;
    }

    void append (std::vector<juce::String>& to, const std::vector<juce::String>& more)
    {
        to.insert (to.end(), more.begin(), more.end());
    }
} // namespace

TEST (SampleCatalogue, FullCatalogueHoldsEverySampleInResourceOrder)
{
    std::vector<juce::String> expected;
    append (expected, numbered ("cymbal", 1, 11));
    append (expected, numbered ("HIHAT_", 6, 16));
    append (expected, numbered ("hihat_", 1, 5));
    append (expected, numbered ("kick_", 1, 22));
    append (expected, numbered ("misc_", 1, 7));
    append (expected, numbered ("snare_", 1, 11));
    ASSERT_EQ (expected.size(), 67u);

    const auto catalogue = SampleCatalogue::fullCatalogue();
    ASSERT_NE (catalogue, nullptr);
    ASSERT_EQ (catalogue->size(), expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto& entry = (*catalogue)[i];
        EXPECT_EQ (entry.name, expected[i]) << "at " << i;
        EXPECT_TRUE (entry.isEmbedded()) << entry.name;
        EXPECT_TRUE (entry.path.isEmpty());
        // The bytes are the resource itself, not a copy, and start like a WAV file.
        EXPECT_EQ (entry.data, SampleCatalogue::resource (expected[i] + "_wav").first);
        EXPECT_EQ (std::memcmp (entry.data, "RIFF", 4), 0) << entry.name;
    }

    // Built once, then shared.
    EXPECT_EQ (SampleCatalogue::fullCatalogue().get(), catalogue.get());
}

TEST (SampleCatalogue, ResourceListAndLookup)
{
    const auto& names = SampleCatalogue::resourceNames();
    ASSERT_EQ (names.size(), 73u);
    EXPECT_EQ (names.front(), "cymbal1_wav");
    EXPECT_EQ (names[11], "files_txt");
    EXPECT_EQ (names.back(), "uniPolar2_png");

    for (const auto& name : names)
    {
        const auto [data, size] = SampleCatalogue::resource (name);
        EXPECT_NE (data, nullptr) << name;
        EXPECT_GT (size, 0) << name;
    }

    const auto [data, size] = SampleCatalogue::resource ("no_such_wav");
    EXPECT_EQ (data, nullptr);
    EXPECT_EQ (size, 0);

    EXPECT_EQ (SampleCatalogue::entryForResource ("kick_3_wav").name, "kick_3");
    EXPECT_EQ (SampleCatalogue::entryForResource ("kick_3_wav", "Deep").name, "Deep");
    EXPECT_FALSE (SampleCatalogue::entryForResource ("no_such_wav").isEmbedded());
}

TEST (SampleCatalogue, ThumpListIsTheCuratedSetSortedByteWise)
{
    std::vector<juce::String> expected;
    append (expected, numbered ("hihat_", 1, 5));
    expected.push_back ("kick_1");
    append (expected, numbered ("kick_", 10, 19));
    for (auto n : { "kick_2", "kick_20", "kick_21", "kick_22" })
        expected.push_back (n);
    append (expected, numbered ("kick_", 3, 9));
    append (expected, numbered ("misc_", 1, 7));
    for (auto n : { "snare_1", "snare_10", "snare_11" })
        expected.push_back (n);
    append (expected, numbered ("snare_", 2, 9));
    ASSERT_EQ (expected.size(), 45u);

    const auto& list = SampleCatalogue::thumpList();
    ASSERT_EQ (list.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (list[i].name, expected[i]) << "at " << i;
        const auto [data, size] = SampleCatalogue::resource (expected[i] + "_wav");
        EXPECT_EQ (list[i].data, data);
        EXPECT_EQ (list[i].size, size);
        EXPECT_TRUE (list[i].path.isEmpty());
    }
    EXPECT_EQ (&SampleCatalogue::thumpList(), &list);
}

TEST (SampleCatalogue, UserFileEntryDisplaysTheFileName)
{
    const auto path = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("My Kick.wav").getFullPathName();
    const ThumpData entry ({}, nullptr, 0, path);
    EXPECT_EQ (entry.name, "My Kick");
    EXPECT_FALSE (entry.isEmbedded());
    EXPECT_EQ (entry.path, path);
}
