// libFuzzer target: arbitrary bytes as the plug-in's saved state (see StateScenario.h).

#include "fuzz/FuzzTarget.h"
#include "fuzz/StateScenario.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static FuzzProcess<StateScenario> process;
    crashOnBrokenPromise (process.scenario.run (data, size));
    return 0;
}
