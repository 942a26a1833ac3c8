#include "WebPDecoder.h"

#include "DataIO.h"

using namespace translators;

namespace {

const size_t kChunkSize = 64 * 1024;
// The features sit in the first chunks of the file; past this, it is not WebP.
const size_t kMaxFeatureBytes = 1024 * 1024;

}  // namespace

WebPDecoder::WebPDecoder(BPositionIO* source, BPositionIO* destination, const BMessage* ioExtension,
                         const PictureLimits& limits)
    : fReader(source),
      fWriter(destination, ioExtension),
      fLimits(limits),
      fDecoder(NULL),
      fRowsWritten(0)
{
    WebPInitDecBuffer(&fOutput);
}

WebPDecoder::~WebPDecoder()
{
    if (fDecoder != NULL)
        WebPIDelete(fDecoder);
    WebPFreeDecBuffer(&fOutput);
}

status_t WebPDecoder::ReadFeatures()
{
    for (;;) {
        size_t had = fStart.size();
        fStart.resize(had + kChunkSize);
        ssize_t got = fReader.Read(fStart.data() + had, kChunkSize);
        fStart.resize(had + (got > 0 ? (size_t)got : 0));
        VP8StatusCode status = WebPGetFeatures(fStart.data(), fStart.size(), &fFeatures);
        if (status == VP8_STATUS_OK)
            return B_OK;
        if (status != VP8_STATUS_NOT_ENOUGH_DATA || got <= 0 || fStart.size() >= kMaxFeatureBytes)
            return B_ILLEGAL_DATA;
    }
}

status_t WebPDecoder::WriteNewRows()
{
    int lastRow = 0, width = 0, height = 0, stride = 0;
    if (WebPIDecGetRGB(fDecoder, &lastRow, &width, &height, &stride) == NULL || lastRow <= (int)fRowsWritten)
        return B_OK;
    uint32 rows = (uint32)lastRow - fRowsWritten;
    status_t status = fWriter.WriteRows(fRowsWritten, rows, fPicture.data() + (size_t)fRowsWritten * stride,
                                        (size_t)stride, RowLayout::kBGRA);
    if (status == B_OK)
        fRowsWritten = (uint32)lastRow;
    return status;
}

status_t WebPDecoder::Feed(const uint8* data, size_t size, bool* done)
{
    VP8StatusCode result = WebPIAppend(fDecoder, data, size);
    if (result != VP8_STATUS_OK && result != VP8_STATUS_SUSPENDED)
        return result == VP8_STATUS_OUT_OF_MEMORY ? (status_t)B_NO_MEMORY : (status_t)B_ILLEGAL_DATA;
    status_t status = WriteNewRows();
    *done = result == VP8_STATUS_OK;
    return status;
}

status_t WebPDecoder::Decode()
{
    status_t status = ReadFeatures();
    if (status != B_OK)
        return status;
    if (fFeatures.has_animation)
        return B_NOT_SUPPORTED;
    uint32 width = (uint32)fFeatures.width;
    uint32 height = (uint32)fFeatures.height;
    status = fWriter.Prepare(width, height, fFeatures.has_alpha != 0, fLimits);
    if (status != B_OK)
        return status;
    uint64 bytes = (uint64)width * height * 4;
    status = check_buffer_size(bytes, fLimits);
    if (status != B_OK)
        return status;
    fPicture.resize((size_t)bytes);

    fOutput.colorspace = MODE_BGRA;
    fOutput.is_external_memory = 1;
    fOutput.u.RGBA.rgba = fPicture.data();
    fOutput.u.RGBA.stride = (int)(width * 4);
    fOutput.u.RGBA.size = fPicture.size();
    fDecoder = WebPINewDecoder(&fOutput);
    if (fDecoder == NULL)
        return B_NO_MEMORY;
    status = fWriter.Begin();
    if (status != B_OK)
        return status;

    bool done = false;
    status = Feed(fStart.data(), fStart.size(), &done);
    std::vector<uint8> chunk(kChunkSize);
    while (status == B_OK && !done) {
        ssize_t got = fReader.Read(chunk.data(), chunk.size());
        if (got <= 0)
            return got < 0 ? (status_t)got : (status_t)B_ILLEGAL_DATA;
        status = Feed(chunk.data(), (size_t)got, &done);
    }
    return status;
}
