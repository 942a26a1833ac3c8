/*
 * Reverses the byte order of numbers, in buffers and in single values. For a buffer, swap_data
 * gets the width of one item from item_size, asks action_swaps whether the action has any effect
 * on this host, and lets swap_items reverse item after item in place. The conversions of single
 * values go through to_big or to_little, which decide by the same constant, kHostIsBigEndian. No
 * state is kept between calls, and swapping a value twice gives back the original.
 */
#include "ByteOrder.h"

#include <cstring>

#include "TypeConstants.h"

namespace {

constexpr bool kHostIsBigEndian = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;

// Size of one swappable item of `type`; 1 for single bytes, 0 when unknown.
size_t item_size(type_code type)
{
    switch (type) {
        case B_INT8_TYPE:
        case B_UINT8_TYPE:
        case B_BOOL_TYPE:
        case B_CHAR_TYPE:
            return 1;
        case B_INT16_TYPE:
        case B_UINT16_TYPE:
            return 2;
        case B_INT32_TYPE:
        case B_UINT32_TYPE:
        case B_FLOAT_TYPE:
        case B_RECT_TYPE:   // four floats
        case B_POINT_TYPE:  // two floats
            return 4;
        case B_INT64_TYPE:
        case B_UINT64_TYPE:
        case B_DOUBLE_TYPE:
        case B_OFF_T_TYPE:
            return 8;
        case B_SIZE_T_TYPE:
        case B_SSIZE_T_TYPE:
            // This width and the two below are the host's, so data from a machine with another
            // word size may not fit them.
            return sizeof(size_t);
        case B_TIME_TYPE:
            return sizeof(time_t);
        case B_POINTER_TYPE:
            return sizeof(void*);
        default:
            return 0;
    }
}

bool action_swaps(swap_action action)
{
    switch (action) {
        case B_SWAP_HOST_TO_LENDIAN:
        case B_SWAP_LENDIAN_TO_HOST:
            return kHostIsBigEndian;
        case B_SWAP_HOST_TO_BENDIAN:
        case B_SWAP_BENDIAN_TO_HOST:
            return !kHostIsBigEndian;
        case B_SWAP_ALWAYS:
            return true;
    }
    return false;
}

// Reverses the bytes of the word at `at`, which need not be aligned.
template <typename Word, Word (*Swap)(Word)>
void swap_word_at(void* at)
{
    // Going through a local copy works at any address, and avoids reading a float's bytes through
    // a pointer to another type.
    Word bits;
    memcpy(&bits, at, sizeof(bits));
    bits = Swap(bits);
    memcpy(at, &bits, sizeof(bits));
}

void swap_items(uint8* bytes, size_t length, size_t size)
{
    // The caller makes sure that length is a multiple of size; otherwise the last swap would run
    // past the end.
    for (size_t offset = 0; offset < length; offset += size) {
        switch (size) {
            case 2:
                swap_word_at<uint16, B_SWAP_INT16>(bytes + offset);
                break;
            case 4:
                swap_word_at<uint32, B_SWAP_INT32>(bytes + offset);
                break;
            case 8:
                swap_word_at<uint64, B_SWAP_INT64>(bytes + offset);
                break;
        }
    }
}

bool valid_action(swap_action action)
{
    return action >= B_SWAP_HOST_TO_LENDIAN && action <= B_SWAP_ALWAYS;
}

}  // namespace

status_t swap_data(type_code type, void* data, size_t length, swap_action action)
{
    const size_t size = item_size(type);
    // A size of 0 has to be ruled out before the remainder, which would otherwise divide by zero.
    // Six bytes of B_INT32_TYPE are refused, as 6 % 4 is 2; eight bytes of B_POINT_TYPE pass and
    // are swapped as two floats. A null pointer is accepted with length 0.
    if (size == 0 || !valid_action(action) || length % size != 0 || (data == nullptr && length > 0))
        return B_BAD_VALUE;
    if (size > 1 && action_swaps(action))
        swap_items(static_cast<uint8*>(data), length, size);
    return B_OK;
}

bool is_type_swapped(type_code type)
{
    // False for single bytes, which have no order, and for types that item_size does not know.
    return item_size(type) > 1;
}

uint16 B_SWAP_INT16(uint16 value)
{
    return __builtin_bswap16(value);
}
uint32 B_SWAP_INT32(uint32 value)
{
    return __builtin_bswap32(value);
}
uint64 B_SWAP_INT64(uint64 value)
{
    return __builtin_bswap64(value);
}

float B_SWAP_FLOAT(float value)
{
    static_assert(sizeof(float) == sizeof(uint32));
    swap_word_at<uint32, B_SWAP_INT32>(&value);
    return value;
}

double B_SWAP_DOUBLE(double value)
{
    static_assert(sizeof(double) == sizeof(uint64));
    swap_word_at<uint64, B_SWAP_INT64>(&value);
    return value;
}

namespace {

template <typename T, T (*Swap)(T)>
T to_big(T value)
{
    // Swapping is its own inverse, so this one function serves both host to big and big to host.
    // On a little-endian host 0x1234 becomes 0x3412, and a second call brings 0x1234 back.
    return kHostIsBigEndian ? value : Swap(value);
}

template <typename T, T (*Swap)(T)>
T to_little(T value)
{
    return kHostIsBigEndian ? Swap(value) : value;
}

}  // namespace

uint16 B_HOST_TO_BENDIAN_INT16(uint16 value)
{
    return to_big<uint16, B_SWAP_INT16>(value);
}
uint32 B_HOST_TO_BENDIAN_INT32(uint32 value)
{
    return to_big<uint32, B_SWAP_INT32>(value);
}
uint64 B_HOST_TO_BENDIAN_INT64(uint64 value)
{
    return to_big<uint64, B_SWAP_INT64>(value);
}
float B_HOST_TO_BENDIAN_FLOAT(float value)
{
    return to_big<float, B_SWAP_FLOAT>(value);
}
uint16 B_BENDIAN_TO_HOST_INT16(uint16 value)
{
    return to_big<uint16, B_SWAP_INT16>(value);
}
uint32 B_BENDIAN_TO_HOST_INT32(uint32 value)
{
    return to_big<uint32, B_SWAP_INT32>(value);
}
uint64 B_BENDIAN_TO_HOST_INT64(uint64 value)
{
    return to_big<uint64, B_SWAP_INT64>(value);
}
float B_BENDIAN_TO_HOST_FLOAT(float value)
{
    return to_big<float, B_SWAP_FLOAT>(value);
}
uint16 B_HOST_TO_LENDIAN_INT16(uint16 value)
{
    return to_little<uint16, B_SWAP_INT16>(value);
}
uint32 B_HOST_TO_LENDIAN_INT32(uint32 value)
{
    return to_little<uint32, B_SWAP_INT32>(value);
}
uint16 B_LENDIAN_TO_HOST_INT16(uint16 value)
{
    return to_little<uint16, B_SWAP_INT16>(value);
}
uint32 B_LENDIAN_TO_HOST_INT32(uint32 value)
{
    return to_little<uint32, B_SWAP_INT32>(value);
}
