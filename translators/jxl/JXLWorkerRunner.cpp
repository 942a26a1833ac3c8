/*
 * Spreads a range of libjxl's work over the shared pool, with all parts drawing their values from
 * one atomic counter.
 */
#include "JXLWorkerRunner.h"

#include <algorithm>
#include <atomic>

#include "ConversionWorkers.h"

JxlParallelRetCode run_on_conversion_workers(void*, void* jxlOpaque, JxlParallelRunInit init,
                                             JxlParallelRunFunction function, uint32_t start, uint32_t end)
{
    if (start > end)
        return JXL_PARALLEL_RET_RUNNER_ERROR;
    ConversionWorkers& workers = ConversionWorkers::Shared();
    // Three values on eight workers make three parts. An empty range still makes one, so init is
    // called and the part finds nothing to do.
    const int parts = (int)std::clamp<uint64_t>(end - start, 1, (uint64_t)workers.Parallelism());
    const JxlParallelRetCode initialized = init(jxlOpaque, (size_t)parts);
    if (initialized != 0)
        return initialized;
    // 64 bits, so that taking past the end never wraps back into the range.
    std::atomic<uint64_t> next(start);
    workers.Run(parts, [&](int part) {
        for (uint64_t value = next++; value < end; value = next++)
            function(jxlOpaque, (uint32_t)value, (size_t)part);
    });
    return 0;
}
