// JXLDecoder: reads the first frame of a JPEG XL file (a bare codestream or the
// box container) into the bitmap stream with libjxl.
//
// The file goes to libjxl in one piece when the source tells its length (in pieces
// as it is read otherwise); libjxl decodes into a picture bitmap here (with its
// worker threads), and once it has the frame, the picture is made BGRA where it lies
// and goes out a band at a time while libjxl's decoder is freed on a thread of its
// own. (libjxl 0.7 renders a frame only once all of it is decoded, and renders into
// a buffer much faster than through either of its callbacks, even with the swizzle
// done in them.) A file that ends early gives what libjxl can render of the part it
// had (a coarser picture where groups are missing), and fails. Lossy (XYB) pictures
// are asked of libjxl in sRGB when the colour setting is on; other pictures are
// converted from their own profile. The picture's orientation field is applied here
// when the setting asks, as for every format.
#pragma once

#include <jxl/decode.h>

#include <memory>
#include <thread>
#include <vector>

#include "BitmapStreamWriter.h"
#include "ColorProfile.h"
#include "PictureLimits.h"
#include "PictureOrientation.h"
#include "SharedSettings.h"
#include "SourceReader.h"

class BBitmap;
class BMessage;
class BPositionIO;

class JXLDecoder {
public:
    JXLDecoder(BPositionIO* source, BPositionIO* destination, const BMessage* ioExtension,
               const translators::PictureLimits& limits, const translators::PictureReadSettings& settings);
    ~JXLDecoder();

    status_t Decode();

private:
    status_t Start();
    size_t NextPieceSize(size_t kept);
    status_t FeedInput();
    status_t TakeBasicInfo();
    status_t TakeColorEncoding();
    status_t SetOutput();
    void ConvertPicture();
    void ReleaseLibjxl();
    status_t WritePicture();
    status_t WritePartialPicture(status_t failure);

    translators::SourceReader fReader;
    translators::BitmapStreamWriter fWriter;
    std::unique_ptr<translators::OrientedRowWriter> fOriented;
    translators::PictureLimits fLimits;
    translators::PictureReadSettings fSettings;
    JxlDecoder* fDecoder;
    std::thread fReleaser;  // freeing fDecoder once the frame is decoded
    JxlBasicInfo fInfo;
    std::vector<uint8> fInput;  // what libjxl was given: the bytes it kept, then new ones
    size_t fInputLength;
    bool fInputEnded;
    bool fOutputSet;
    std::unique_ptr<BBitmap> fPicture;  // as stored, where libjxl decodes (RGBA), then BGRA
    uint8* fPixels;                     // fPicture's
    size_t fPictureSize;
    std::unique_ptr<translators::ColorProfile> fProfile;
};
