/*
 * Names the operation called from the wrong thread, then aborts the program.
 */
#include "ThreadAffinity.h"

#include <cstdio>
#include <cstdlib>

namespace kit {

void ThreadAffinity::Fail(const char* function)
{
    fprintf(stderr, "Vistrel: %s runs only on the display server's thread\n", function);
    abort();
}

}  // namespace kit
