#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// dorvo-render's command line from arbitrary bytes: the bytes split at each NUL into arguments,
// as they would arrive in argv.
std::vector<std::string> renderArgumentsFrom (const std::uint8_t* data, std::size_t size);

// Parses the arguments without rendering anything and returns what broke, or an empty string:
// any refusal is fine, but accepted options must lie within the ranges --help promises
// (parameter indices 0-31 and values 0-1, rates 8000-384000, blocks 1-65536, note times 0-60 s
// with velocities 1-127, lengths in (0, 60] s, an output file unless only listing or asking for
// help, --json only with --params).
std::string checkRenderArguments (const std::vector<std::string>& arguments);
