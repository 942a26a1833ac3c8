/*
 * Checks swap_data on arrays of several types, the inputs it has to refuse, and the helpers that
 * swap single values. A table pairs the host bytes of a value with its big-endian bytes, and one
 * loop takes each row through the four swap actions. Expected results are written as bytes where
 * possible, because comparing numbers could miss a mistake made equally in both directions.
 */
#include <algorithm>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "ByteOrder.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the cases below are written for a little-endian host");

namespace {

// Both vectors have the same length and may hold several items, which shows that the swap works
// item by item and not across the whole buffer.
struct SwapCase {
    const char* label;
    type_code type;
    std::vector<uint8> host;       // values as this (little-endian) host stores them
    std::vector<uint8> bigEndian;  // the same values in big-endian order
};

// Copies the floats as they lie in memory, so the rows needn't spell out their encoding.
std::vector<uint8> bytes_of_floats(std::initializer_list<float> values)
{
    std::vector<uint8> bytes(values.size() * sizeof(float));
    memcpy(bytes.data(), values.begin(), bytes.size());
    return bytes;
}

// Takes a copy, so the caller's bytes stay as they are. The size must be a multiple of itemSize,
// or the last reverse would run past the end. With items of 2, {1, 2, 3, 4} becomes {2, 1, 4, 3}.
std::vector<uint8> reversed_items(std::vector<uint8> bytes, size_t itemSize)
{
    for (size_t i = 0; i < bytes.size(); i += itemSize)
        std::reverse(bytes.begin() + i, bytes.begin() + i + itemSize);
    return bytes;
}

std::vector<SwapCase> swap_cases()
{
    // A rect is swapped as four separate floats and a point as two, hence the item size of 4 in
    // their rows. Reversing the full 16 bytes would also change the order of the fields.
    const std::vector<uint8> rect = bytes_of_floats({1.5f, -2.0f, 100.25f, 3e9f});
    const std::vector<uint8> point = bytes_of_floats({7.0f, -0.5f});
    double value = 3.141592653589793;
    std::vector<uint8> doubleBytes(8);
    memcpy(doubleBytes.data(), &value, 8);
    return {
        {"uint16", B_UINT16_TYPE, {0x02, 0x01, 0x04, 0x03}, {0x01, 0x02, 0x03, 0x04}},
        {"int16", B_INT16_TYPE, {0xFE, 0xFF}, {0xFF, 0xFE}},
        {"uint32", B_UINT32_TYPE, {0x04, 0x03, 0x02, 0x01}, {0x01, 0x02, 0x03, 0x04}},
        {"int32", B_INT32_TYPE, {0xFF, 0xFF, 0xFF, 0x80, 1, 0, 0, 0}, {0x80, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1}},
        {"uint64", B_UINT64_TYPE, {8, 7, 6, 5, 4, 3, 2, 1}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"int64", B_INT64_TYPE, {0, 0, 0, 0, 0, 0, 0, 0x80}, {0x80, 0, 0, 0, 0, 0, 0, 0}},
        {"float", B_FLOAT_TYPE, bytes_of_floats({1.0f}), {0x3F, 0x80, 0x00, 0x00}},
        {"double", B_DOUBLE_TYPE, doubleBytes, reversed_items(doubleBytes, 8)},
        {"rect", B_RECT_TYPE, rect, reversed_items(rect, 4)},
        {"point", B_POINT_TYPE, point, reversed_items(point, 4)},
    };
}

TEST(ByteOrderTest, SwapsToBigEndianAndBack)
{
    for (const SwapCase& c : swap_cases()) {
        // One buffer goes through the whole sequence, so each step starts from the result of the
        // one before: to big-endian, back, unchanged, then swapped again.
        std::vector<uint8> data = c.host;
        ASSERT_EQ(B_OK, swap_data(c.type, data.data(), data.size(), B_SWAP_HOST_TO_BENDIAN)) << c.label;
        EXPECT_EQ(c.bigEndian, data) << c.label;
        ASSERT_EQ(B_OK, swap_data(c.type, data.data(), data.size(), B_SWAP_BENDIAN_TO_HOST)) << c.label;
        EXPECT_EQ(c.host, data) << c.label;
        // This host is little-endian: its own order needs no change.
        ASSERT_EQ(B_OK, swap_data(c.type, data.data(), data.size(), B_SWAP_HOST_TO_LENDIAN)) << c.label;
        EXPECT_EQ(c.host, data) << c.label;
        ASSERT_EQ(B_OK, swap_data(c.type, data.data(), data.size(), B_SWAP_ALWAYS)) << c.label;
        EXPECT_EQ(c.bigEndian, data) << c.label;
    }
}

TEST(ByteOrderTest, RefusesWhatItCannotSwapWithoutTouchingIt)
{
    // Six bytes are one and a half uint32 items and less than one rect, but three whole uint16
    // items. So the uint16 call can be refused just for its unknown action. The comparison after
    // the four calls shows that no bytes were swapped before a refusal.
    uint8 data[6] = {1, 2, 3, 4, 5, 6};
    const uint8 original[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(B_BAD_VALUE, swap_data(B_UINT32_TYPE, data, 6, B_SWAP_ALWAYS));  // not whole items
    EXPECT_EQ(B_BAD_VALUE, swap_data(B_STRING_TYPE, data, 6, B_SWAP_ALWAYS));
    EXPECT_EQ(B_BAD_VALUE, swap_data(B_RECT_TYPE, data, 6, B_SWAP_ALWAYS));
    EXPECT_EQ(B_BAD_VALUE, swap_data(B_UINT16_TYPE, data, 6, (swap_action)99));
    EXPECT_EQ(0, memcmp(data, original, sizeof(data)));

    // Single bytes have no order, so this succeeds and changes nothing, unlike the string type,
    // which is refused.
    EXPECT_EQ(B_OK, swap_data(B_UINT8_TYPE, data, 6, B_SWAP_ALWAYS));
    EXPECT_EQ(0, memcmp(data, original, sizeof(data)));
    // A null pointer is accepted when the length is 0, as there is nothing to touch.
    EXPECT_EQ(B_OK, swap_data(B_UINT32_TYPE, nullptr, 0, B_SWAP_ALWAYS));
    EXPECT_TRUE(is_type_swapped(B_RECT_TYPE));
    EXPECT_FALSE(is_type_swapped(B_STRING_TYPE));
    EXPECT_FALSE(is_type_swapped(B_UINT8_TYPE));
}

TEST(ByteOrderTest, SingleValueHelpers)
{
    EXPECT_EQ(0x0201u, B_SWAP_INT16(0x0102));
    EXPECT_EQ(0x04030201u, B_SWAP_INT32(0x01020304));
    EXPECT_EQ(0x0807060504030201ull, B_SWAP_INT64(0x0102030405060708ull));
    // A float with its bytes swapped is no useful number to compare, so these two check that
    // swapping twice gives back the value.
    EXPECT_EQ(1.25f, B_SWAP_FLOAT(B_SWAP_FLOAT(1.25f)));
    EXPECT_EQ(-8.5, B_SWAP_DOUBLE(B_SWAP_DOUBLE(-8.5)));

    // Looks at the bytes in memory, which is what matters when the value is written out. The host
    // value 0x01020304 is stored as 4, 3, 2, 1 and must become 1, 2, 3, 4.
    const uint32 big = B_HOST_TO_BENDIAN_INT32(0x01020304);
    EXPECT_EQ(0, memcmp(&big, "\x01\x02\x03\x04", 4));
    EXPECT_EQ(0x01020304u, B_BENDIAN_TO_HOST_INT32(big));
    const uint16 big16 = B_HOST_TO_BENDIAN_INT16(0x0102);
    EXPECT_EQ(0, memcmp(&big16, "\x01\x02", 2));
    EXPECT_EQ(0x0102u, B_BENDIAN_TO_HOST_INT16(big16));
    EXPECT_EQ(0x0102030405060708ull, B_BENDIAN_TO_HOST_INT64(B_HOST_TO_BENDIAN_INT64(0x0102030405060708ull)));
    // 1.0f has the bits 0x3F800000, so its big-endian bytes begin with 0x3F.
    const float bigFloat = B_HOST_TO_BENDIAN_FLOAT(1.0f);
    EXPECT_EQ(0, memcmp(&bigFloat, "\x3F\x80\x00\x00", 4));
    EXPECT_EQ(1.0f, B_BENDIAN_TO_HOST_FLOAT(bigFloat));
    // On this host the little-endian helpers must return their argument unchanged.
    EXPECT_EQ(0x01020304u, B_HOST_TO_LENDIAN_INT32(0x01020304));
    EXPECT_EQ(0x0102u, B_LENDIAN_TO_HOST_INT16(0x0102));
}

}  // namespace
