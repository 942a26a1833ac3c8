// Each codec decoding a file from memory to rows that are dropped, configured as
// its translator configures it: the floor a translator's load is measured against.
#pragma once

#include <cstdint>
#include <vector>

typedef bool (*codec_floor)(const std::vector<uint8_t>& file);

bool png_floor(const std::vector<uint8_t>& file);
bool jpeg_floor(const std::vector<uint8_t>& file);
bool gif_floor(const std::vector<uint8_t>& file);
bool tiff_floor(const std::vector<uint8_t>& file);
bool webp_floor(const std::vector<uint8_t>& file);
