#include <gtest/gtest.h>

#include <cstring>

#include "ByteOrder.h"

TEST(ByteOrder, SwapsEachTypeAndBack)
{
    struct Case {
        type_code type;
        size_t item;
    };
    const Case cases[] = {{B_UINT32_TYPE, 4}, {B_INT32_TYPE, 4}, {B_FLOAT_TYPE, 4}, {B_RECT_TYPE, 4},
                          {B_POINT_TYPE, 4},  {B_INT16_TYPE, 2}, {B_UINT64_TYPE, 8}, {B_DOUBLE_TYPE, 8}};
    for (const Case& c : cases) {
        uint8 data[16];
        for (int i = 0; i < 16; i++)
            data[i] = (uint8)i;
        ASSERT_EQ(swap_data(c.type, data, sizeof(data), B_SWAP_HOST_TO_BENDIAN), B_OK);
        EXPECT_EQ(data[0], c.item - 1) << c.type;  // first item reversed
        ASSERT_EQ(swap_data(c.type, data, sizeof(data), B_SWAP_BENDIAN_TO_HOST), B_OK);
        for (int i = 0; i < 16; i++)
            EXPECT_EQ(data[i], i);
        EXPECT_EQ(swap_data(c.type, data, sizeof(data), B_SWAP_HOST_TO_LENDIAN), B_OK);
        EXPECT_EQ(data[1], 1);
    }
}

TEST(ByteOrder, RefusesWhatItCannotSwap)
{
    uint8 data[6] = {};
    EXPECT_EQ(swap_data(B_STRING_TYPE, data, 6, B_SWAP_ALWAYS), B_BAD_VALUE);
    EXPECT_EQ(swap_data(B_UINT32_TYPE, data, 6, B_SWAP_ALWAYS), B_BAD_VALUE);
}

TEST(ByteOrder, RectHeaderFieldsAreBigEndianFloats)
{
    float bounds[4] = {0, 0, 639, 479};
    swap_data(B_RECT_TYPE, bounds, sizeof(bounds), B_SWAP_HOST_TO_BENDIAN);
    const uint8* bytes = reinterpret_cast<const uint8*>(bounds);
    // 639.0f is 0x441FC000
    EXPECT_EQ(bytes[8], 0x44);
    EXPECT_EQ(bytes[9], 0x1F);
    EXPECT_EQ(bytes[10], 0xC0);
    EXPECT_EQ(B_BENDIAN_TO_HOST_FLOAT(bounds[2]), 639.0f);
    EXPECT_EQ(B_HOST_TO_BENDIAN_INT32(0x62697473u), 0x73746962u);
}
