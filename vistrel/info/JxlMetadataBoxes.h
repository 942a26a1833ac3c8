// JxlMetadataBoxes: the metadata a JPEG XL file carries beside its codestream, read
// with libjxl's box events (Brotli-compressed "brob" boxes decompressed), without
// decoding a pixel: the Exif box's TIFF data, the XMP packet of the "xml " box, and
// the colour profile when the file embeds one (not one libjxl would synthesise from
// an enumerated colour space). The file is read piece by piece; the codestream's
// frames are passed over, never decoded.
#pragma once

#include <string>
#include <vector>

#include "SupportDefs.h"

class JxlMetadataBoxes {
public:
    // Whether the file starts as JPEG XL does (codestream or container).
    static bool IsJxl(const uint8* start, size_t length);

    // B_OK with what the file holds (each may be empty), or an error for a file that
    // is no JPEG XL or cannot be read.
    static status_t Read(const char* path, JxlMetadataBoxes* boxes);

    std::vector<uint8> exif;  // TIFF header first
    std::string xmp;
    std::vector<uint8> icc;
};
