// libFuzzer target: arbitrary bytes as dorvo-render's command line (see RenderArgumentsScenario.h).

#include "fuzz/FuzzTarget.h"
#include "fuzz/RenderArgumentsScenario.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    crashOnBrokenPromise (checkRenderArguments (renderArgumentsFrom (data, size)));
    return 0;
}
