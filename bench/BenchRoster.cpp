/*
 * Times spans on the steady clock and runs one timed load per label through Google Benchmark,
 * turning the caller's verdict into an exit status.
 */
#include "BenchRoster.h"

namespace bench {

double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

int run_loads(int* argc, char** argv, const std::vector<std::string>& labels, void (*body)(benchmark::State&, size_t),
              int rounds, bool (*report)())
{
    benchmark::Initialize(argc, argv);
    for (size_t i = 0; i < labels.size(); i++) {
        benchmark::RegisterBenchmark(("Load/" + labels[i]).c_str(), body, i)
            ->Iterations(rounds)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // report() runs after every load, so it can read what the bodies gathered.
    return report() ? 0 : 1;
}

}  // namespace bench
