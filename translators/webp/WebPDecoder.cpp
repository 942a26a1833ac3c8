#include "WebPDecoder.h"

#include "DataIO.h"

using namespace translators;

namespace {

const size_t kChunkSize = 16 * 1024;
// The features sit in the first chunks of the file; past this, it is not WebP.
const size_t kMaxFeatureBytes = 1024 * 1024;
// The ring's size, and the rows kept free in it for a row libwebp is working on.
const size_t kRingBytes = 4 * 1024 * 1024;
const uint32 kRingMarginRows = 16;
// WriteNewRows' word that a piece brought more rows than the ring holds.
const status_t kRingOverrun = B_TRANSLATION_ERROR_BASE + 0x100;

}  // namespace

WebPDecoder::WebPDecoder(BPositionIO* source, BPositionIO* destination, const BMessage* ioExtension,
                         const PictureLimits& limits)
    : fReader(source),
      fWriter(destination, ioExtension),
      fLimits(limits),
      fDecoder(NULL),
      fInRing(false),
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
    if (fInRing && (uint64)(rows + kRingMarginRows) * (uint64)stride > fRing.WindowBytes())
        return kRingOverrun;
    status_t status = fWriter.WriteRows(fRowsWritten, rows, fOutput.u.RGBA.rgba + (size_t)fRowsWritten * stride,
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

status_t WebPDecoder::StartDecoder(bool inRing)
{
    if (fDecoder != NULL)
        WebPIDelete(fDecoder);
    fDecoder = NULL;
    uint64 bytes = (uint64)fFeatures.width * fFeatures.height * 4;
    uint8* buffer;
    if (inRing && fRing.Map((size_t)bytes, kRingBytes) == B_OK) {
        buffer = fRing.Data();
    } else {
        inRing = false;
        status_t status = check_buffer_size(bytes, fLimits);
        if (status != B_OK)
            return status;
        fPicture.resize((size_t)bytes);
        buffer = fPicture.data();
    }
    fInRing = inRing;
    WebPInitDecBuffer(&fOutput);
    fOutput.colorspace = MODE_BGRA;
    fOutput.is_external_memory = 1;
    fOutput.u.RGBA.rgba = buffer;
    fOutput.u.RGBA.stride = fFeatures.width * 4;
    fOutput.u.RGBA.size = (size_t)bytes;
    fDecoder = WebPINewDecoder(&fOutput);
    return fDecoder != NULL ? (status_t)B_OK : (status_t)B_NO_MEMORY;
}

status_t WebPDecoder::FeedFile()
{
    bool done = false;
    status_t status = fReader.SeekTo(fStart.size());
    if (status == B_OK)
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

status_t WebPDecoder::Decode()
{
    status_t status = ReadFeatures();
    if (status != B_OK)
        return status;
    if (fFeatures.has_animation)
        return B_NOT_SUPPORTED;
    status = fWriter.Prepare((uint32)fFeatures.width, (uint32)fFeatures.height, fFeatures.has_alpha != 0, fLimits);
    if (status == B_OK)
        status = StartDecoder(true);
    if (status == B_OK)
        status = fWriter.Begin();
    if (status == B_OK)
        status = FeedFile();
    if (status == kRingOverrun) {
        status = StartDecoder(false);
        if (status == B_OK)
            status = FeedFile();
    }
    return status;
}
