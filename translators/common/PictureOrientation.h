// Turning a picture upright as its orientation says, while its rows stream out.
//
// Orientations are EXIF's eight values, which TIFF's tag shares and which HEIF's
// rotation and mirroring and JPEG XL's own field map to: 1 as stored, 2 mirrored,
// 3 half a turn, 4 upside down, 5 transposed, 6 a quarter clockwise, 7 transversed,
// 8 a quarter anticlockwise. Each reader applies its format's orientation once, in
// the translator, when the setting asks for it; the program never turns a picture
// again.
//
// OrientedRowWriter sits between a decoder and its BitmapStreamWriter. Mirrored and
// upside-down pictures still go out a batch of rows at a time as they are decoded;
// quarter turns need the whole picture: they are put together in memory (checked
// against the limits) and written when the decoder finishes, or fails.
#pragma once

#include <vector>

#include "BitmapStreamWriter.h"
#include "PictureLimits.h"

namespace translators {

// The setting every reader of an orientation has (bool, on by default).
#define kApplyOrientationField "apply_orientation"
#define kApplyOrientationLabel "Turn pictures upright as their orientation says"

// The orientation an EXIF block gives: the TIFF structure, with or without the
// "Exif\0\0" that JPEG and some WebP writers put before it. 1 when there is none
// or the block is broken.
int exif_block_orientation(const uint8* data, size_t length);

inline bool orientation_turns_quarter(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}

// Where pixel (x, y) of a width x height stored picture is shown.
void upright_position(int orientation, uint32 width, uint32 height, uint32 x, uint32 y, uint32* outX, uint32* outY);

// The orientation of HEIF's rotation (quarter turns anticlockwise, applied first)
// and mirroring (-1 none, 0 top and bottom exchanged, 1 left and right exchanged).
int orientation_of_rotation(int quarterTurns, int mirror);

class OrientedRowWriter {
public:
    // orientation outside 1..8 counts as 1.
    OrientedRowWriter(BitmapStreamWriter* writer, int orientation);

    // For readers that learn the orientation after making the writer; before Prepare.
    void SetOrientation(int orientation);

    // The stored picture's sides; the writer is prepared with the upright ones.
    status_t Prepare(uint32 width, uint32 height, bool hasAlpha, const PictureLimits& limits);
    status_t Begin();
    // BGRA rows of the stored picture, in any order.
    status_t WriteRows(uint32 firstRow, uint32 rowCount, const uint8* rows, size_t stride);
    // Writes a quarter-turned picture (what there is of it) once Begin has written
    // the header; nothing for the others.
    status_t Finish();

    int Orientation() const { return fOrientation; }

private:
    void Gather(uint32 firstRow, uint32 rowCount, const uint8* rows, size_t stride);

    BitmapStreamWriter* fWriter;
    int fOrientation;
    bool fBegun;
    uint32 fWidth;  // of the stored picture
    uint32 fHeight;
    std::vector<uint8> fScratch;
    std::vector<uint8> fPicture;  // the upright picture of a quarter turn
};

}  // namespace translators
