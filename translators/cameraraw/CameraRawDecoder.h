// CameraRawDecoder: reads a camera's raw file into the bitmap stream with libraw.
//
// By default the full picture: libraw unpacks the sensor data, demosaics it with
// the camera's white balance and colour matrix into sRGB (sRGB's curve too) and
// turns it upright as the camera recorded; the picture then goes out a band at a
// time. The fast preview setting reads the preview the camera stored beside the
// raw data instead (a JPEG or RGB picture, turned upright here), or the full picture
// when there is none.
//
// Data that libraw finds broken still gives the picture it made of it, and then the
// failure; data that ends early makes libraw give up, and the translation fails.
//
// Untrusted input: libraw's working memory (the raw data and its four-channel
// picture) and the picture delivered are held against the limits before libraw
// unpacks anything, and libraw's own allocations are capped there too.
#pragma once

#include <libraw.h>

#include <memory>

#include "BitmapStreamWriter.h"
#include "PictureLimits.h"
#include "RawDataStream.h"

class BMessage;
class BPositionIO;

struct CameraRawReadSettings {
    bool applyOrientation = true;
    bool preview = false;
};

// What libraw made of a file it opened: the camera's maker and the container.
struct CameraRawFile {
    bool isDNG = false;
    char make[64] = {0};
};

class CameraRawDecoder {
public:
    CameraRawDecoder(BPositionIO* source, BPositionIO* destination, const BMessage* ioExtension,
                     const translators::PictureLimits& limits, const CameraRawReadSettings& settings);

    status_t Decode();

    // B_OK when libraw reads the file as a camera's.
    static status_t Identify(BPositionIO* source, CameraRawFile* file);

private:
    static void DataError(void* data, const char* file, const int offset);

    status_t Open();
    status_t CheckMemory() const;
    status_t DecodeFull();
    status_t DecodePreview();
    int PreviewOrientation() const;

    RawDataStream fStream;
    translators::BitmapStreamWriter fWriter;
    translators::PictureLimits fLimits;
    CameraRawReadSettings fSettings;
    std::unique_ptr<LibRaw> fRaw;
    bool fDataBroken;  // libraw met the end of the data, or data it could not read
};

// libraw's status as the kit's.
status_t status_for_libraw(int error);
