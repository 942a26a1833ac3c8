// Pictures in the bitmap stream format, built byte by byte for the stream tests.
#pragma once

#include <cmath>
#include <cstring>
#include <vector>

#include "Bitmap.h"
#include "GraphicsDefs.h"
#include "Rect.h"

inline void AppendBigEndian(std::vector<uint8>& bytes, uint32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(uint8(value >> shift));
}

inline void AppendBigEndian(std::vector<uint8>& bytes, float value)
{
    uint32 bits;
    memcpy(&bits, &value, sizeof(bits));
    AppendBigEndian(bytes, bits);
}

// The 32 header bytes: magic, bounds (left, top, right, bottom), rowBytes, colour
// space and dataSize, each big-endian.
inline std::vector<uint8> MakeHeader(uint32 magic, BRect bounds, uint32 rowBytes, uint32 space, uint32 dataSize)
{
    std::vector<uint8> header;
    AppendBigEndian(header, magic);
    AppendBigEndian(header, bounds.left);
    AppendBigEndian(header, bounds.top);
    AppendBigEndian(header, bounds.right);
    AppendBigEndian(header, bounds.bottom);
    AppendBigEndian(header, rowBytes);
    AppendBigEndian(header, space);
    AppendBigEndian(header, dataSize);
    return header;
}

// The rows of a rectangle of finite edges, else 0.
inline int64 Rows(BRect bounds)
{
    if (!std::isfinite(bounds.top) || !std::isfinite(bounds.bottom) || bounds.bottom < bounds.top)
        return 0;
    return int64(double(bounds.bottom) - double(bounds.top) + 1);
}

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

    void SetBounds(BRect bounds) { header = MakeHeader('bits', bounds, rowBytes, space, uint32(pixels.size())); }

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
