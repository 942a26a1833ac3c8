// The bitmap stream: the common format every bitmap translator reads and writes.
// A 32-byte header, every field big-endian in the stream, then the pixels, rows top
// to bottom, each rowBytes long, in the memory order of the colour space:
//
//   offset  0  magic      B_TRANSLATOR_BITMAP ("bits")
//   offset  4  bounds     left, top, right, bottom: IEEE floats, inclusive pixels
//   offset 20  rowBytes   bytes from the start of one row to the next
//   offset 24  colors     the color_space code of the pixels
//   offset 28  dataSize   pixel bytes after the header: rows x rowBytes
#pragma once

#include "GraphicsDefs.h"
#include "Rect.h"
#include "TranslationDefs.h"

struct TranslatorBitmap {
    uint32 magic;
    BRect bounds;
    uint32 rowBytes;
    color_space colors;
    uint32 dataSize;
};

static_assert(sizeof(TranslatorBitmap) == 32, "the bitmap stream header is 32 bytes");

#define B_TRANSLATOR_BITMAP_MIME_TYPE "image/x-be-bitmap"
#define B_TRANSLATOR_BITMAP_NAME "Be Bitmap Format"
