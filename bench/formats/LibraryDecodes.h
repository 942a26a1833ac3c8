// Each library decoding a file from memory into a new buffer of the whole picture
// (or, for libheif and libraw, into the picture they make themselves), configured
// as its translator configures it: what a translator's load is measured against.
#pragma once

#include <cstdint>
#include <vector>

typedef bool (*library_decode)(const std::vector<uint8_t>& file);

bool avif_library_decode(const std::vector<uint8_t>& file);
bool heif_library_decode(const std::vector<uint8_t>& file);
bool jxl_library_decode(const std::vector<uint8_t>& file);
bool raw_library_decode(const std::vector<uint8_t>& file);
bool jpeg_library_decode(const std::vector<uint8_t>& file);
