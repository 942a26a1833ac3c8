/*
 * Writes the stream header as eight big-endian fields of four bytes, 32 in all, and counts the
 * rows its bounds describe.
 */
#include "BitsStream.h"

#include <cmath>
#include <cstring>

namespace test {

void AppendBigEndian(std::vector<uint8_t>& bytes, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(uint8_t(value >> shift));
}

void AppendBigEndian(std::vector<uint8_t>& bytes, float value)
{
    uint32_t bits;
    // Copies the float's bit pattern instead of converting its value: 1.0 becomes 3F 80 00 00.
    memcpy(&bits, &value, sizeof(bits));
    AppendBigEndian(bytes, bits);
}

std::vector<uint8_t> BitsHeaderBytes(uint32_t magic, BRect bounds, uint32_t rowBytes, uint32_t space, uint32_t dataSize)
{
    std::vector<uint8_t> header;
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

int64_t RowsOf(BRect bounds)
{
    // The finite test is needed because comparisons with NaN are false and would let it through.
    if (!std::isfinite(bounds.top) || !std::isfinite(bounds.bottom) || bounds.bottom < bounds.top)
        return 0;
    // Edges are inclusive: 0 to 479 gives 480 rows.
    return int64_t(double(bounds.bottom) - double(bounds.top) + 1);
}

}  // namespace test
