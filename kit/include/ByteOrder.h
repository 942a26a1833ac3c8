// Byte-order conversion of typed data (swap_data) and of single values.
#pragma once

#include "SupportDefs.h"

typedef enum {
    B_SWAP_HOST_TO_LENDIAN,
    B_SWAP_HOST_TO_BENDIAN,
    B_SWAP_LENDIAN_TO_HOST,
    B_SWAP_BENDIAN_TO_HOST,
    B_SWAP_ALWAYS
} swap_action;

// Swaps `length` bytes of values of `type` in place as `action` asks. Types with
// 2-, 4- and 8-byte items (ints, floats, doubles, BRect as four floats, BPoint as
// two) are supported, single-byte types are left as they are; other types, and a
// length that is not a whole number of items, give B_BAD_VALUE and change nothing.
// On a little-endian host the *_LENDIAN actions are no-ops and return B_OK.
status_t swap_data(type_code type, void* data, size_t length, swap_action action);

// True when swap_data changes the bytes of values of `type` (items wider than a byte).
bool is_type_swapped(type_code type);

uint16 B_SWAP_INT16(uint16 value);
uint32 B_SWAP_INT32(uint32 value);
uint64 B_SWAP_INT64(uint64 value);
float B_SWAP_FLOAT(float value);
double B_SWAP_DOUBLE(double value);

uint16 B_HOST_TO_BENDIAN_INT16(uint16 value);
uint32 B_HOST_TO_BENDIAN_INT32(uint32 value);
uint64 B_HOST_TO_BENDIAN_INT64(uint64 value);
float B_HOST_TO_BENDIAN_FLOAT(float value);
uint16 B_BENDIAN_TO_HOST_INT16(uint16 value);
uint32 B_BENDIAN_TO_HOST_INT32(uint32 value);
uint64 B_BENDIAN_TO_HOST_INT64(uint64 value);
float B_BENDIAN_TO_HOST_FLOAT(float value);
uint16 B_HOST_TO_LENDIAN_INT16(uint16 value);
uint32 B_HOST_TO_LENDIAN_INT32(uint32 value);
uint16 B_LENDIAN_TO_HOST_INT16(uint16 value);
uint32 B_LENDIAN_TO_HOST_INT32(uint32 value);
