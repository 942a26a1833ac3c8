#include "JXLDecoder.h"

#include <jxl/encode.h>
#include <jxl/thread_parallel_runner.h>

#include <algorithm>
#include <cstring>

#include "DataIO.h"

using namespace translators;

namespace {

const size_t kChunkSize = 64 * 1024;
// Finished rows go out at most this many at a time.
const uint32 kBandRows = 64;
// Beside the bitmap and the picture kept here, libjxl holds about three planes of
// floats while it decodes.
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
      fInputEnded(false)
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

// Runs of RGBA pixels, from libjxl's threads, each to its own pixels here.
void JXLDecoder::ReceivePixels(void* opaque, size_t x, size_t y, size_t count, const void* pixels)
{
    JXLDecoder* decoder = (JXLDecoder*)opaque;
    uint32 width = decoder->fInfo.xsize;
    if (y >= decoder->fInfo.ysize || x >= width || count > width - x)
        return;
    const uint8* in = (const uint8*)pixels;
    uint8* out = decoder->fPicture.data() + ((size_t)y * width + x) * 4;
    for (size_t i = 0; i < count; i++, in += 4, out += 4) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
        out[3] = in[3];
    }
    decoder->fRowPixels[y].fetch_add((uint32)count, std::memory_order_release);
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
    fPicture.assign((size_t)fInfo.xsize * fInfo.ysize * 4, 0);
    for (size_t i = 3; i < fPicture.size(); i += 4)
        fPicture[i] = 255;
    fRowPixels.reset(new std::atomic<uint32>[fInfo.ysize]);
    for (uint32 y = 0; y < fInfo.ysize; y++)
        fRowPixels[y].store(0, std::memory_order_relaxed);
    fRowWritten.assign(fInfo.ysize, false);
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
    return JxlDecoderSetImageOutCallback(fDecoder, &format, ReceivePixels, this) == JXL_DEC_SUCCESS
        ? (status_t)B_OK
        : (status_t)B_ILLEGAL_DATA;
}

// Writes every run of rows that libjxl has finished since the last time.
status_t JXLDecoder::WriteCompleteRows()
{
    uint32 width = fInfo.xsize;
    size_t rowBytes = (size_t)width * 4;
    for (uint32 y = 0; y < fInfo.ysize;) {
        if (fRowWritten[y] || fRowPixels[y].load(std::memory_order_acquire) < width) {
            y++;
            continue;
        }
        uint32 last = y + 1;
        while (last < fInfo.ysize && last - y < kBandRows && !fRowWritten[last]
               && fRowPixels[last].load(std::memory_order_acquire) >= width)
            last++;
        uint8* rows = fPicture.data() + (size_t)y * rowBytes;
        if (fProfile != NULL)
            fProfile->ConvertRows(rows, width, last - y, rowBytes);
        status_t status = fOriented->WriteRows(y, last - y, rows, rowBytes);
        if (status != B_OK)
            return status;
        std::fill(fRowWritten.begin() + y, fRowWritten.begin() + last, true);
        y = last;
    }
    return B_OK;
}

// Rows that are complete go out, whatever ended the decoding.
status_t JXLDecoder::Finish(status_t status)
{
    if (fOriented == NULL || fRowPixels == NULL)
        return status;
    status_t written = WriteCompleteRows();
    status_t finished = fOriented->Finish();
    if (status != B_OK)
        return status;
    return written != B_OK ? written : finished;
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
                status = fRowPixels != NULL ? WriteCompleteRows() : (status_t)B_OK;
                if (status == B_OK)
                    status = FeedInput();
                break;
            case JXL_DEC_FULL_IMAGE:
            case JXL_DEC_SUCCESS:
                // The first frame is the picture; animations stop there.
                return Finish(fRowPixels != NULL ? (status_t)B_OK : (status_t)B_ILLEGAL_DATA);
            default:
                status = B_ILLEGAL_DATA;
                break;
        }
    }
    return Finish(status);
}
