#include "JXLDecoder.h"

#include <jxl/encode.h>

#include <algorithm>
#include <cstring>
#include <system_error>

#include "Bitmap.h"
#include "ConversionWorkers.h"
#include "DataIO.h"
#include "JXLWorkerRunner.h"
#include "OS.h"

using namespace translators;

namespace {

// libjxl renders a frame once it has all of it, and decodes fastest when it has the
// whole file at once (its threads then share out every group together): a file up
// to this long is read in one piece, a longer one (or one of unknown length) in
// pieces of kChunkSize.
const uint64 kWholeFileBytes = 64 * 1024 * 1024;
const size_t kChunkSize = 1024 * 1024;
// Finished rows go out at most this many at a time.
const uint32 kBandRows = 64;
// Beside the bitmap and the picture it decodes into here, libjxl holds about three
// planes of floats while it decodes.
const uint64 kDecodingBytesPerPixel = 4 + 12;

void destroy_libjxl(JxlDecoder* decoder)
{
    if (decoder != nullptr)
        JxlDecoderDestroy(decoder);
}

}  // namespace

JXLDecoder::JXLDecoder(BPositionIO* source, BPositionIO* destination, const BMessage* ioExtension,
                       const PictureLimits& limits, const PictureReadSettings& settings)
    : fReader(source),
      fWriter(destination, ioExtension),
      fLimits(limits),
      fSettings(settings),
      fDecoder(nullptr),
      fInputLength(0),
      fInputEnded(false),
      fOutputSet(false),
      fPixels(nullptr),
      fPictureSize(0)
{
    memset(&fInfo, 0, sizeof(fInfo));
}

JXLDecoder::~JXLDecoder()
{
    if (fReleaser.joinable())
        fReleaser.join();
    destroy_libjxl(fDecoder);
}

status_t JXLDecoder::Start()
{
    fDecoder = JxlDecoderCreate(nullptr);
    if (fDecoder == nullptr)
        return B_NO_MEMORY;
    if (JxlDecoderSetParallelRunner(fDecoder, run_on_conversion_workers, nullptr) != JXL_DEC_SUCCESS
        || JxlDecoderSubscribeEvents(fDecoder, JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING | JXL_DEC_FULL_IMAGE)
               != JXL_DEC_SUCCESS)
        return B_ERROR;
    // The orientation is applied here, with every other format's, or not at all.
    JxlDecoderSetKeepOrientation(fDecoder, JXL_TRUE);
    JxlDecoderSetUnpremultiplyAlpha(fDecoder, JXL_TRUE);
    return FeedInput();
}

// How much to read next: the rest of the file when the source tells its length and
// it is not too long, else a piece; when libjxl keeps most of what it had, it waits
// for a long section, so more.
size_t JXLDecoder::NextPieceSize(size_t kept)
{
    uint64 length;
    if (fReader.GetLength(&length) == B_OK && length > fReader.Offset() && length - fReader.Offset() <= kWholeFileBytes)
        return (size_t)(length - fReader.Offset());
    return std::max(kChunkSize, kept);
}

// Gives libjxl the bytes it has not taken yet followed by the next piece of the file.
status_t JXLDecoder::FeedInput()
{
    size_t kept = fDecoder != nullptr && fInputLength > 0 ? JxlDecoderReleaseInput(fDecoder) : 0;
    kept = std::min(kept, fInputLength);
    if (kept > 0)
        memmove(fInput.data(), fInput.data() + fInputLength - kept, kept);
    size_t wanted = NextPieceSize(kept);
    status_t status = check_buffer_size((uint64)kept + wanted, fLimits);
    if (status != B_OK)
        return status;
    fInput.resize(kept + wanted);
    ssize_t got = fReader.Read(fInput.data() + kept, wanted);
    if (got < 0)
        return (status_t)got;
    fInputLength = kept + (size_t)got;
    if (got == 0 && fInputEnded)
        return B_ILLEGAL_DATA;  // the file ended before the picture did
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
    // Not cleared by hand: libjxl writes every pixel. A bitmap, as the kit maps a
    // large one in huge pages, which libjxl's threads fill with far fewer page
    // faults than small ones: that alone makes the decoding several percent faster.
    fPicture.reset(new BBitmap(BRect(0, 0, fInfo.xsize - 1, fInfo.ysize - 1), 0, B_RGBA32, fInfo.xsize * 4));
    if (fPicture->InitCheck() != B_OK)
        return B_NO_MEMORY;
    fPictureSize = (size_t)fInfo.xsize * fInfo.ysize * 4;
    fPixels = (uint8*)fPicture->Bits();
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
    if (JxlDecoderGetICCProfileSize(fDecoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &size) != JXL_DEC_SUCCESS
        || size == 0 || size > kMaxProfileBytes)
        return B_OK;
    std::vector<uint8> icc(size);
    if (JxlDecoderGetColorAsICCProfile(fDecoder, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, icc.data(), size)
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
    if (JxlDecoderSetImageOutBuffer(fDecoder, &format, fPixels, fPictureSize) != JXL_DEC_SUCCESS)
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
        uint32* pixels = (uint32*)(fPixels + (size_t)first * rowBytes);
        for (size_t i = 0, count = (size_t)(last - first) * width; i < count; i++) {
            uint32 v = pixels[i];
            pixels[i] = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
        }
        if (fProfile != nullptr)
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
        status_t status = fOriented->WriteRows(top, rows, fPixels + (size_t)top * rowBytes, rowBytes);
        if (status != B_OK)
            return status;
    }
    return fOriented->Finish();
}

// Once libjxl has handed over the frame, its decoder (planes of floats several times
// the picture's size) is freed on a thread of its own while the picture is converted
// and written, which take about as long as the freeing. Without a thread, the
// destructor frees it.
void JXLDecoder::ReleaseLibjxl()
{
    try {
        fReleaser = std::thread([decoder = fDecoder] {
            rename_thread(find_thread(nullptr), "JXL release");
            destroy_libjxl(decoder);
        });
    } catch (const std::system_error&) {
        return;
    }
    fDecoder = nullptr;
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
                if (!fOutputSet)
                    return B_ILLEGAL_DATA;
                ReleaseLibjxl();
                return WritePicture();
            default:
                return WritePartialPicture(B_ILLEGAL_DATA);
        }
    }
    return status;
}
