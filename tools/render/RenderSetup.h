#pragma once

#include "RenderOptions.h"

#include <string>

class OrviDorvoAudioProcessor;

// Brings a freshly constructed processor into the state the command line asks for: a saved state,
// then the parameter overrides, then the thump and grain samples.
// Returns an empty string on success, otherwise a one-line message naming the file at fault.
std::string applyRenderSetup (OrviDorvoAudioProcessor& processor, const RenderOptions& options);
