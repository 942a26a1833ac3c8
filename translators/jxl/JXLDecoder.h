// JXLDecoder: reads the first frame of a JPEG XL file (a bare codestream or the
// box container) into the bitmap stream with libjxl.
//
// The file is fed to libjxl in pieces as it is read. libjxl hands the decoded
// pixels over in runs, from its worker threads, as it renders them; every time it
// has taken a piece, the rows that are complete by then go out in bands. (libjxl
// 0.7 renders a frame once all of it is decoded, so there the rows come at the end,
// and a file cut short gives none.) Lossy (XYB) pictures are
// asked of libjxl in sRGB when the colour setting is on; other pictures are
// converted from their own profile. The picture's orientation field is applied here
// when the setting asks, as for every format.
#pragma once

#include <jxl/decode.h>

#include <atomic>
#include <memory>
#include <vector>

#include "BitmapStreamWriter.h"
#include "ColorProfile.h"
#include "PictureLimits.h"
#include "PictureOrientation.h"
#include "SourceReader.h"

class BMessage;
class BPositionIO;

struct JXLReadSettings {
    bool applyOrientation = true;
    bool convertProfiles = true;
};

class JXLDecoder {
public:
    JXLDecoder(BPositionIO* source, BPositionIO* destination, const BMessage* ioExtension,
               const translators::PictureLimits& limits, const JXLReadSettings& settings);
    ~JXLDecoder();

    status_t Decode();

private:
    static void ReceivePixels(void* opaque, size_t x, size_t y, size_t count, const void* pixels);

    status_t Start();
    status_t FeedInput();
    status_t TakeBasicInfo();
    status_t TakeColorEncoding();
    status_t SetOutput();
    status_t WriteCompleteRows();
    status_t Finish(status_t status);

    translators::SourceReader fReader;
    translators::BitmapStreamWriter fWriter;
    std::unique_ptr<translators::OrientedRowWriter> fOriented;
    translators::PictureLimits fLimits;
    JXLReadSettings fSettings;
    JxlDecoder* fDecoder;
    void* fRunner;
    JxlBasicInfo fInfo;
    std::vector<uint8> fInput;     // what libjxl was given: the bytes it kept, then new ones
    size_t fInputLength;
    bool fInputEnded;
    std::vector<uint8> fPicture;   // BGRA as stored
    std::unique_ptr<std::atomic<uint32>[]> fRowPixels;   // pixels received of each row
    std::vector<bool> fRowWritten;
    std::unique_ptr<translators::ColorProfile> fProfile;
};
