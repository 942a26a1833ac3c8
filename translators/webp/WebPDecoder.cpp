#include "WebPDecoder.h"

#include <cstring>

#include "DataIO.h"

using namespace translators;

namespace {

const size_t kChunkSize = 16 * 1024;
// The features sit in the first chunks of the file; past this, it is not WebP.
const size_t kMaxFeatureBytes = 1024 * 1024;
// Room for the whole file is made at once up to this length; longer ones grow.
const uint64 kMaxReservedBytes = 256 * 1024 * 1024;
// The ring's size, and the rows kept free in it for a row libwebp is working on.
const size_t kRingBytes = 4 * 1024 * 1024;
const uint32 kRingMarginRows = 16;
// WriteNewRows' word that a piece brought more rows than the ring holds.
const status_t kRingOverrun = B_TRANSLATION_ERROR_BASE + 0x100;
// The extended header's flags for the colour profile and EXIF chunks.
const uint8 kICCFlag = 0x20;
const uint8 kEXIFFlag = 0x08;
// The orientation sits in EXIF's first directory; a file has a handful of chunks.
const uint32 kMaxEXIFBytes = 64 * 1024;
const int kMaxChunks = 64;

uint32 read_le32(const uint8* p)
{
    return (uint32)p[0] | (uint32)p[1] << 8 | (uint32)p[2] << 16 | (uint32)p[3] << 24;
}

}  // namespace

WebPDecoder::WebPDecoder(BPositionIO* source, BPositionIO* destination, const BMessage* ioExtension,
                         const PictureLimits& limits, const PictureReadSettings& settings)
    : fReader(source),
      fWriter(destination, ioExtension),
      fOriented(&fWriter, 1),
      fLimits(limits),
      fSettings(settings),
      fDecoder(nullptr),
      fInRing(false),
      fRowsWritten(0)
{
    WebPInitDecBuffer(&fOutput);
}

WebPDecoder::~WebPDecoder()
{
    if (fDecoder != nullptr)
        WebPIDelete(fDecoder);
    WebPFreeDecBuffer(&fOutput);
}

// Reads the next piece of the file onto the bytes read so far.
ssize_t WebPDecoder::ReadMore()
{
    size_t had = fData.size();
    fData.resize(had + kChunkSize);
    ssize_t got = fReader.Read(fData.data() + had, kChunkSize);
    fData.resize(had + (got > 0 ? (size_t)got : 0));
    return got;
}

status_t WebPDecoder::ReadFeatures()
{
    uint64 length;
    if (fReader.GetLength(&length) == B_OK && length <= kMaxReservedBytes)
        fData.reserve((size_t)length);
    for (;;) {
        ssize_t got = ReadMore();
        VP8StatusCode status = WebPGetFeatures(fData.data(), fData.size(), &fFeatures);
        if (status == VP8_STATUS_OK)
            return B_OK;
        if (status != VP8_STATUS_NOT_ENOUGH_DATA || got <= 0 || fData.size() >= kMaxFeatureBytes)
            return B_ILLEGAL_DATA;
    }
}

// Walks the file's chunks for the ones the extended header says are there.
void WebPDecoder::ReadColorAndOrientation()
{
    uint8 start[21];
    if (fReader.ReadAt(0, start, sizeof(start)) != (ssize_t)sizeof(start) || memcmp(start + 12, "VP8X", 4) != 0)
        return;
    bool wantProfile = fSettings.convertProfiles && (start[20] & kICCFlag);
    bool wantEXIF = fSettings.applyOrientation && (start[20] & kEXIFFlag);
    uint64 offset = 12;
    for (int i = 0; i < kMaxChunks && (wantProfile || wantEXIF); i++) {
        uint8 header[8];
        if (fReader.ReadAt(offset, header, sizeof(header)) != (ssize_t)sizeof(header))
            return;
        uint32 size = read_le32(header + 4);
        if (wantProfile && memcmp(header, "ICCP", 4) == 0) {
            wantProfile = false;
            std::vector<uint8> profile(size <= kMaxProfileBytes ? size : 0);
            if (!profile.empty() && fReader.ReadAt(offset + 8, profile.data(), size) == (ssize_t)size)
                fProfile = ColorProfile::FromICC(profile.data(), profile.size());
        } else if (wantEXIF && memcmp(header, "EXIF", 4) == 0) {
            wantEXIF = false;
            std::vector<uint8> exif(min_c(size, kMaxEXIFBytes));
            ssize_t got = fReader.ReadAt(offset + 8, exif.data(), exif.size());
            if (got > 0)
                fOriented.SetOrientation(exif_block_orientation(exif.data(), (size_t)got));
        }
        offset += 8 + (uint64)size + (size & 1);
    }
}

status_t WebPDecoder::WriteNewRows()
{
    int lastRow = 0, width = 0, height = 0, stride = 0;
    if (WebPIDecGetRGB(fDecoder, &lastRow, &width, &height, &stride) == nullptr || lastRow <= (int)fRowsWritten)
        return B_OK;
    uint32 rows = (uint32)lastRow - fRowsWritten;
    if (fInRing && (uint64)(rows + kRingMarginRows) * (uint64)stride > fRing.WindowBytes())
        return kRingOverrun;
    uint8* first = fOutput.u.RGBA.rgba + (size_t)fRowsWritten * stride;
    if (fProfile != nullptr)
        fProfile->ConvertRows(first, (uint32)width, rows, (size_t)stride);
    status_t status = fOriented.WriteRows(fRowsWritten, rows, first, (size_t)stride);
    if (status == B_OK)
        fRowsWritten = (uint32)lastRow;
    return status;
}

// Hands libwebp all the bytes read so far; it keeps no copy of its own.
status_t WebPDecoder::Update(bool* done)
{
    VP8StatusCode result = WebPIUpdate(fDecoder, fData.data(), fData.size());
    if (result != VP8_STATUS_OK && result != VP8_STATUS_SUSPENDED)
        return result == VP8_STATUS_OUT_OF_MEMORY ? (status_t)B_NO_MEMORY : (status_t)B_ILLEGAL_DATA;
    status_t status = WriteNewRows();
    *done = result == VP8_STATUS_OK;
    return status;
}

status_t WebPDecoder::StartDecoder(bool inRing)
{
    if (fDecoder != nullptr)
        WebPIDelete(fDecoder);
    fDecoder = nullptr;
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
    return fDecoder != nullptr ? (status_t)B_OK : (status_t)B_NO_MEMORY;
}

status_t WebPDecoder::FeedFile()
{
    bool done = false;
    status_t status = Update(&done);
    while (status == B_OK && !done) {
        ssize_t got = ReadMore();
        if (got <= 0)
            return got < 0 ? (status_t)got : (status_t)B_ILLEGAL_DATA;
        status = Update(&done);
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
    ReadColorAndOrientation();
    status = fOriented.Prepare((uint32)fFeatures.width, (uint32)fFeatures.height, fFeatures.has_alpha != 0, fLimits);
    if (status == B_OK)
        status = StartDecoder(true);
    if (status == B_OK)
        status = fOriented.Begin();
    if (status == B_OK)
        status = FeedFile();
    if (status == kRingOverrun) {
        status = StartDecoder(false);
        if (status == B_OK)
            status = FeedFile();
    }
    status_t finished = fOriented.Finish();
    return status != B_OK ? status : finished;
}
