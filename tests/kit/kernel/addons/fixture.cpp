// A minimal add-on: one function and one variable to look up.
#include <cstdint>

extern "C" {

int32_t fixture_answer()
{
    return 42;
}

int32_t fixture_counter = 7;
}
