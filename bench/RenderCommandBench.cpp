#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// A whole run of the command-line renderer for the default kick, from process start to the WAV
// file written: start-up (the framework, the processor with its samples and grain textures),
// the first kick-buffer rebuild, the render and the file.
static void BM_RenderCommandDefaultKick (benchmark::State& state)
{
    const std::string output = "/tmp/dorvo_bench_render_" + std::to_string (::getpid()) + ".wav";
    const std::string command = std::string ("'") + DORVO_RENDER_PATH + "' -o '" + output + "'";
    for (auto _ : state)
    {
        const int status = std::system (command.c_str());
        if (! WIFEXITED (status) || WEXITSTATUS (status) != 0)
        {
            state.SkipWithError ("dorvo-render failed");
            break;
        }
    }
    std::remove (output.c_str());
}
BENCHMARK (BM_RenderCommandDefaultKick)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (10);
