// libFuzzer target: arbitrary bytes as a user's sample file for the thump and grain layers (see
// SampleFileScenario.h).

#include "fuzz/FuzzTarget.h"
#include "fuzz/SampleFileScenario.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static FuzzProcess<SampleFileScenario> process;
    crashOnBrokenPromise (process.scenario.run (data, size));
    return 0;
}
