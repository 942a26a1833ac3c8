// HEIFDecoder: reads the primary picture of a HEIF file (HEIC from phones, and
// other HEIF brands libheif reads) into the bitmap stream with libheif.
//
// libheif reads the file through reader hooks over the source stream and decodes
// the picture whole (grids of tiles included), the sizes of all it would decode
// held against the limits first (HEIFInspector); the header and then its RGB rows, as BGRA a band at a time, go out
// once it is decoded. libheif applies the file's rotation, mirroring and crop unless the orientation setting is off (an
// EXIF orientation in a HEIF file describes the same turn and is not applied again). The colours are converted to sRGB
// from the file's ICC profile or colour code points when the settings ask.
#pragma once

#include <libheif/heif.h>

#include <memory>
#include <vector>

#include "BitmapStreamWriter.h"
#include "ColorProfile.h"
#include "PictureLimits.h"
#include "SharedSettings.h"
#include "SourceReader.h"

class BMessage;
class BPositionIO;

class HEIFDecoder {
public:
    HEIFDecoder(BPositionIO* source, BPositionIO* destination, const BMessage* ioExtension,
                const translators::PictureLimits& limits, const translators::PictureReadSettings& settings);
    ~HEIFDecoder();

    status_t Decode();

private:
    static int64_t GetPosition(void* userdata);
    static int Read(void* data, size_t size, void* userdata);
    static int Seek(int64_t position, void* userdata);
    static heif_reader_grow_status WaitForFileSize(int64_t targetSize, void* userdata);

    status_t Open();
    void MakeColorProfile();
    status_t WriteRows(const heif_image* image);

    translators::SourceReader fReader;
    translators::BitmapStreamWriter fWriter;
    translators::PictureLimits fLimits;
    translators::PictureReadSettings fSettings;
    uint64 fLength;
    heif_context* fContext;
    heif_image_handle* fHandle;
    bool fHasAlpha;
    std::unique_ptr<translators::ColorProfile> fProfile;
};
