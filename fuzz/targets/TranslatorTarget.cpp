// libFuzzer target for one translator, linked in with this file: its reader when
// built with FUZZ_TRANSLATOR_READ, else its writer.
#include "FuzzEntries.h"
#include "TranslatorAddOn.h"

extern "C" const translator_descriptor* vistrel_translator();

// The process does not know how many processors it has (as
// std::thread::hardware_concurrency, which the translators and their codecs size
// their threads by, may say), so they decode on the calling thread alone: an
// execution runs on one core, and starting and handing over to worker threads,
// which costs more than decoding a small picture and far more on a busy machine,
// is not paid on every input. The test suite's replay keeps the real count.
extern "C" int get_nprocs()
{
    return 0;
}

// The same for libde265, which libheif always gives a worker thread: it decodes on
// the calling thread without one.
extern "C" int de265_start_worker_threads(void*, int)
{
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
#if defined(FUZZ_TRANSLATOR_READ) && defined(FUZZ_READ_PICTURE_BYTES)
    return FuzzTranslatorReadWithin(vistrel_translator(), data, size, FUZZ_READ_PICTURE_BYTES);
#elif defined(FUZZ_TRANSLATOR_READ)
    return FuzzTranslatorRead(vistrel_translator(), data, size);
#else
    return FuzzTranslatorWrite(vistrel_translator(), data, size);
#endif
}
