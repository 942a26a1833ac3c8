// libFuzzer target: FuzzColorProfile.
#include "FuzzEntries.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // libFuzzer calls this before any input, so settings are already private.
    FuzzSetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzColorProfile(data, size);
}
