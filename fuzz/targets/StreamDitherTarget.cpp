// libFuzzer target: FuzzStreamDither.
#include "FuzzEntries.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Points XDG_CONFIG_HOME at a temporary folder before the first input runs.
    FuzzSetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzStreamDither(data, size);
}
