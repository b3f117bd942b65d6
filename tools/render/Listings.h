#pragma once

#include <string>

class OrviDorvoAudioProcessor;

// The text dorvo-render prints for --params (plain or JSON) and --list-samples.
std::string describeParameters (OrviDorvoAudioProcessor& processor, bool json);
std::string describeSamples();
