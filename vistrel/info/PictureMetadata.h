// PictureMetadata: what a picture file tells about itself beyond its pixels: the
// camera, the exposure, when and where it was taken, and its colour profile. It is
// read with exiv2 from the file's EXIF, XMP and IPTC (EXIF first, XMP where EXIF is
// silent, IPTC for the date), for every format exiv2 knows, camera raw included;
// for JPEG XL the Exif and XMP boxes and the colour profile come from libjxl
// (JxlMetadataBoxes) and are parsed by exiv2. Nothing of the pixels is decoded.
//
// Every field is empty when the file does not say; a file exiv2 cannot read (GIF,
// a damaged file, a file that has gone) leaves them all empty. Values are already
// worded for a person ("1/250 s", "f/5.6", "48.858370° N, 2.294481° E").
//
// Read may be called from any thread.
#pragma once

#include <string>
#include <vector>

#include "SupportDefs.h"

class PictureMetadata {
public:
    static PictureMetadata Read(const char* path);

    std::string camera;  // make and model
    std::string lens;
    std::string exposureTime;
    std::string fNumber;
    std::string iso;
    std::string focalLength;
    std::string dateTaken;
    std::string position;    // GPS latitude and longitude
    std::vector<uint8> icc;  // the embedded colour profile, as stored
};
