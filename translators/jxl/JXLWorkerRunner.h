// run_on_conversion_workers: a libjxl parallel runner that shares libjxl's work out
// among the process's one pool of pixel workers, so that decoding or encoding a
// JPEG XL picture starts no threads of its own. Give it to
// JxlDecoderSetParallelRunner or JxlEncoderSetParallelRunner with a nullptr opaque.
//
// Each part of a pool job is one of libjxl's "threads": a part runs on one thread
// at a time and takes values until none are left, so libjxl's per-thread storage
// is never shared and a slow value holds up no others.
#pragma once

#include <jxl/parallel_runner.h>

JxlParallelRetCode run_on_conversion_workers(void* runnerOpaque, void* jxlOpaque, JxlParallelRunInit init,
                                             JxlParallelRunFunction function, uint32_t start, uint32_t end);
