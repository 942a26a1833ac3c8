// Writing a camera's pictures into the bitmap stream: the RGB picture libraw makes
// from the raw data, and the preview that cameras store beside it, a JPEG file or
// plain RGB rows. Both go out a band at a time through an OrientedRowWriter.
#pragma once

#include "BitmapStreamWriter.h"
#include "PictureLimits.h"
#include "PictureOrientation.h"

// RGB (or grey, channels 1) 8-bit rows, rowBytes apart.
status_t write_rgb_picture(const uint8* pixels, uint32 width, uint32 height, int channels, size_t rowBytes,
                           translators::OrientedRowWriter* writer, const translators::PictureLimits& limits);

// A JPEG file in memory, decoded with libjpeg-turbo.
status_t write_jpeg_picture(const uint8* data, size_t length, translators::OrientedRowWriter* writer,
                            const translators::PictureLimits& limits);
