// The bitmap stream's header built byte by byte: magic, bounds (left, top, right,
// bottom), rowBytes, colour space and dataSize, each big-endian, as the stream
// carries them. Tests and fuzz targets write headers sound and unsound with it.
#pragma once

#include <cstdint>
#include <vector>

#include "Rect.h"

namespace test {

const size_t kBitsHeaderSize = 32;

void AppendBigEndian(std::vector<uint8_t>& bytes, uint32_t value);
void AppendBigEndian(std::vector<uint8_t>& bytes, float value);

std::vector<uint8_t> BitsHeaderBytes(uint32_t magic, BRect bounds, uint32_t rowBytes, uint32_t space,
                                     uint32_t dataSize);

// The rows of a rectangle of finite edges, else 0.
int64_t RowsOf(BRect bounds);

}  // namespace test
