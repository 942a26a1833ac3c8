// Pictures in the bitmap stream format for the stream tests: the header built byte
// by byte (BitsStream.h), and rows of a pattern of pixel bytes.
#pragma once

#include <vector>

#include "Bitmap.h"
#include "BitsStream.h"
#include "GraphicsDefs.h"
#include "Rect.h"

using test::BitsHeaderBytes;
using test::RowsOf;

inline std::vector<uint8> Bytes(const BBitmap* bitmap)
{
    const uint8* bits = static_cast<const uint8*>(bitmap->Bits());
    return std::vector<uint8>(bits, bits + bitmap->BitsLength());
}

// A picture with rows as the kit lays them out and a pattern of pixel bytes.
struct TestPicture {
    TestPicture(int32 width, int32 height, color_space space)
        : width(width), height(height), space(space), rowBytes(uint32(bytes_per_row_for(space, width)))
    {
        pixels.resize(size_t(rowBytes) * height);
        for (size_t i = 0; i < pixels.size(); i++)
            pixels[i] = uint8(i * 7 + 3);
        SetBounds(BRect(0, 0, width - 1, height - 1));
    }

    void SetBounds(BRect bounds) { header = BitsHeaderBytes('bits', bounds, rowBytes, space, uint32(pixels.size())); }

    const uint8* Row(int32 row) const { return pixels.data() + size_t(row) * rowBytes; }

    std::vector<uint8> Stream() const
    {
        std::vector<uint8> all(header);
        all.insert(all.end(), pixels.begin(), pixels.end());
        return all;
    }

    int32 width;
    int32 height;
    color_space space;
    uint32 rowBytes;
    std::vector<uint8> header;
    std::vector<uint8> pixels;
};
