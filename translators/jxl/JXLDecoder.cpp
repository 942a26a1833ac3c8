#include "JXLDecoder.h"

#include <jxl/encode.h>
#include <jxl/thread_parallel_runner.h>

#include <algorithm>
#include <cstring>

#include "ConversionWorkers.h"
#include "DataIO.h"

using namespace translators;

namespace {

// libjxl renders a frame once it has all of it: pieces of the file need not be small.
const size_t kChunkSize = 1024 * 1024;
// Finished rows go out at most this many at a time.
const uint32 kBandRows = 64;
// Beside the bitmap and the picture it decodes into here, libjxl holds about three
// planes of floats while it decodes.
const uint64 kDecodingBytesPerPixel = 4 + 12;

}  // namespace

JXLDecoder::JXLDecoder(BPositionIO* source, BPositionIO* destination, const BMessage* ioExtension,
                       const PictureLimits& limits, const JXLReadSettings& settings)
    : fReader(source),
      fWriter(destination, ioExtension),
      fLimits(limits),
      fSettings(settings),
      fDecoder(NULL),
      fRunner(NULL),
      fInputLength(0),
      fInputEnded(false),
      fOutputSet(false),
      fPictureSize(0)
{
    memset(&fInfo, 0, sizeof(fInfo));
}

JXLDecoder::~JXLDecoder()
{
    if (fDecoder != NULL)
        JxlDecoderDestroy(fDecoder);
    if (fRunner != NULL)
        JxlThreadParallelRunnerDestroy(fRunner);
}

status_t JXLDecoder::Start()
{
    fDecoder = JxlDecoderCreate(NULL);
    fRunner = JxlThreadParallelRunnerCreate(NULL, JxlThreadParallelRunnerDefaultNumWorkerThreads());
    if (fDecoder == NULL || fRunner == NULL)
        return B_NO_MEMORY;
    if (JxlDecoderSetParallelRunner(fDecoder, JxlThreadParallelRunner, fRunner) != JXL_DEC_SUCCESS
        || JxlDecoderSubscribeEvents(fDecoder, JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING | JXL_DEC_FULL_IMAGE)
               != JXL_DEC_SUCCESS)
        return B_ERROR;
    // The orientation is applied here, with every other format's, or not at all.
    JxlDecoderSetKeepOrientation(fDecoder, JXL_TRUE);
    JxlDecoderSetUnpremultiplyAlpha(fDecoder, JXL_TRUE);
    return FeedInput();
}

// Gives libjxl the bytes it has not taken yet followed by the next piece of the file.
status_t JXLDecoder::FeedInput()
{
    size_t kept = fDecoder != NULL && fInputLength > 0 ? JxlDecoderReleaseInput(fDecoder) : 0;
    kept = std::min(kept, fInputLength);
    if (kept > 0)
        memmove(fInput.data(), fInput.data() + fInputLength - kept, kept);
    // When libjxl keeps most of what it had, it waits for a long section: read more.
    size_t wanted = std::max(kChunkSize, kept);
    status_t status = check_buffer_size((uint64)kept + wanted, fLimits);
    if (status != B_OK)
        return status;
    fInput.resize(kept + wanted);
    ssize_t got = fReader.Read(fInput.data() + kept, wanted);
    if (got < 0)
        return (status_t)got;
    fInputLength = kept + (size_t)got;
    if (got == 0 && fInputEnded)
        return B_ILLEGAL_DATA;   // the file ended before the picture did
    if (JxlDecoderSetInput(fDecoder, fInput.data(), fInputLength) != JXL_DEC_SUCCESS)
        return B_ERROR;
    if (got == 0) {
        fInputEnded = true;
        JxlDecoderCloseInput(fDecoder);
    }
    return B_OK;
}

status_t JXLDecoder::TakeBasicInfo()
{
    if (JxlDecoderGetBasicInfo(fDecoder, &fInfo) != JXL_DEC_SUCCESS || fInfo.xsize == 0 || fInfo.ysize == 0)
        return B_ILLEGAL_DATA;
    int orientation = fSettings.applyOrientation ? (int)fInfo.orientation : 1;
    fOriented.reset(new OrientedRowWriter(&fWriter, orientation));
    status_t status = fOriented->Prepare(fInfo.xsize, fInfo.ysize, fInfo.alpha_bits > 0, fLimits);
    uint64 bytes;
    if (status == B_OK && !multiply_fits((uint64)fInfo.xsize * fInfo.ysize, kDecodingBytesPerPixel, &bytes))
        status = B_NO_MEMORY;
    if (status == B_OK)
        status = check_buffer_size(bytes, fLimits);
    if (status != B_OK)
        return status;
    // Not cleared first: libjxl writes every pixel, and clearing would touch every
    // page of the picture an extra time.
    fPictureSize = (size_t)fInfo.xsize * fInfo.ysize * 4;
    fPicture.reset(new uint8[fPictureSize]);
    return fOriented->Begin();
}

status_t JXLDecoder::TakeColorEncoding()
{
    if (!fSettings.convertProfiles)
        return B_OK;
    if (!fInfo.uses_original_profile) {
        // libjxl makes sRGB from XYB itself, exactly.
        JxlColorEncoding srgb;
        JxlColorEncodingSetToSRGB(&srgb, fInfo.num_color_channels == 1 ? JXL_TRUE : JXL_FALSE);
        JxlDecoderSetPreferredColorProfile(fDecoder, &srgb);
        return B_OK;
    }
    size_t size = 0;
    if (JxlDecoderGetICCProfileSize(fDecoder, NULL, JXL_COLOR_PROFILE_TARGET_DATA, &size) != JXL_DEC_SUCCESS
        || size == 0 || size > kMaxProfileBytes)
        return B_OK;
    std::vector<uint8> icc(size);
    if (JxlDecoderGetColorAsICCProfile(fDecoder, NULL, JXL_COLOR_PROFILE_TARGET_DATA, icc.data(), size)
        == JXL_DEC_SUCCESS)
        fProfile = ColorProfile::FromICC(icc.data(), icc.size());
    return B_OK;
}

status_t JXLDecoder::SetOutput()
{
    JxlPixelFormat format = {4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    size_t needed = 0;
    if (JxlDecoderImageOutBufferSize(fDecoder, &format, &needed) != JXL_DEC_SUCCESS || needed > fPictureSize)
        return B_ILLEGAL_DATA;
    if (JxlDecoderSetImageOutBuffer(fDecoder, &format, fPicture.get(), fPictureSize) != JXL_DEC_SUCCESS)
        return B_ILLEGAL_DATA;
    fOutputSet = true;
    return B_OK;
}

// libjxl's RGBA made BGRA (and sRGB) where it lies, the rows shared among the
// worker threads.
void JXLDecoder::ConvertPicture()
{
    uint32 width = fInfo.xsize;
    uint32 height = fInfo.ysize;
    size_t rowBytes = (size_t)width * 4;
    ConversionWorkers& workers = ConversionWorkers::Shared();
    int parts = (int)std::min<uint64>((uint64)workers.Parallelism(), height);
    workers.Run(parts, [&](int part) {
        uint32 first = (uint32)((uint64)height * part / parts);
        uint32 last = (uint32)((uint64)height * (part + 1) / parts);
        uint32* pixels = (uint32*)(fPicture.get() + (size_t)first * rowBytes);
        for (size_t i = 0, count = (size_t)(last - first) * width; i < count; i++) {
            uint32 v = pixels[i];
            pixels[i] = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
        }
        if (fProfile != NULL)
            fProfile->ConvertRows((uint8*)pixels, width, last - first, rowBytes);
    });
}

// The picture in bands, upright.
status_t JXLDecoder::WritePicture()
{
    ConvertPicture();
    size_t rowBytes = (size_t)fInfo.xsize * 4;
    for (uint32 top = 0; top < fInfo.ysize; top += kBandRows) {
        uint32 rows = std::min(kBandRows, fInfo.ysize - top);
        status_t status = fOriented->WriteRows(top, rows, fPicture.get() + (size_t)top * rowBytes, rowBytes);
        if (status != B_OK)
            return status;
    }
    return fOriented->Finish();
}

// What libjxl can render of the part of the file it had, then the failure.
status_t JXLDecoder::WritePartialPicture(status_t failure)
{
    if (fOutputSet && JxlDecoderFlushImage(fDecoder) == JXL_DEC_SUCCESS)
        WritePicture();
    return failure;
}

status_t JXLDecoder::Decode()
{
    status_t status = Start();
    while (status == B_OK) {
        JxlDecoderStatus result = JxlDecoderProcessInput(fDecoder);
        switch (result) {
            case JXL_DEC_BASIC_INFO:
                status = TakeBasicInfo();
                break;
            case JXL_DEC_COLOR_ENCODING:
                status = TakeColorEncoding();
                break;
            case JXL_DEC_NEED_IMAGE_OUT_BUFFER:
                status = SetOutput();
                break;
            case JXL_DEC_NEED_MORE_INPUT:
                status = FeedInput();
                if (status == B_ILLEGAL_DATA)
                    return WritePartialPicture(status);
                break;
            case JXL_DEC_FULL_IMAGE:
                // The first frame is the picture; animations stop there.
                return fOutputSet ? WritePicture() : (status_t)B_ILLEGAL_DATA;
            default:
                return WritePartialPicture(B_ILLEGAL_DATA);
        }
    }
    return status;
}
