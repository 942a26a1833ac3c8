// libFuzzer target for one translator, linked in with this file: its reader when
// built with FUZZ_TRANSLATOR_READ, else its writer.
#include "FuzzEntries.h"
#include "TranslatorAddOn.h"

extern "C" const translator_descriptor* vistrel_translator();

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
#ifdef FUZZ_TRANSLATOR_READ
    return FuzzTranslatorRead(vistrel_translator(), data, size);
#else
    return FuzzTranslatorWrite(vistrel_translator(), data, size);
#endif
}
