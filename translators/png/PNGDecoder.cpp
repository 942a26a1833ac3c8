#include "PNGDecoder.h"

#include <algorithm>
#include <cstring>

#include "DataIO.h"
#include "RowConversion.h"

using namespace translators;

namespace {

// Ancillary chunks never get more memory than this, nor more chunks.
const png_alloc_size_t kMaxChunkBytes = 8 * 1024 * 1024;
const png_uint_32 kMaxCachedChunks = 1000;
// Interlaced passes go out in bands of this many rows: one Adam7 block high.
const uint32 kPassBandRows = 8;
const size_t kFeedSize = 64 * 1024;

// Ancillary chunks the picture does not need. libpng allocates the length a text
// or profile chunk claims before reading it, whatever the file holds; skipped
// chunks are only read past.
const png_byte kSkippedChunks[] =
    "bKGD\0cHRM\0cICP\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0sBIT\0sCAL\0sPLT\0sRGB\0"
    "sTER\0tEXt\0tIME\0zTXt";
// Of those, the chunks that describe the colours, read when they are converted.
const png_byte kColorChunks[] = "cHRM\0gAMA\0iCCP\0sRGB";

// sRGB's file gamma and primaries, and how far from them libpng still takes a file
// for sRGB: 5 % of the gamma, 0.001 of each chromaticity.
const double kSRGBFileGamma = 0.45455;
const double kGammaTolerance = 0.05;
const Chromaticities kSRGBChromaticities = {0.3127, 0.3290, 0.64, 0.33, 0.30, 0.60, 0.15, 0.06};
const double kChromaticityTolerance = 0.001;

bool near(double value, double target, double tolerance)
{
    return value >= target - tolerance && value <= target + tolerance;
}

// gAMA 1/2.2 with sRGB's primaries is how many writers (ImageMagick among them) say
// sRGB; converting it with a pure 2.2 curve would shift every dark colour.
bool describes_srgb(double fileGamma, const Chromaticities& c)
{
    const Chromaticities& s = kSRGBChromaticities;
    const double t = kChromaticityTolerance;
    return near(fileGamma / kSRGBFileGamma, 1.0, kGammaTolerance) && near(c.whiteX, s.whiteX, t)
           && near(c.whiteY, s.whiteY, t) && near(c.redX, s.redX, t) && near(c.redY, s.redY, t)
           && near(c.greenX, s.greenX, t) && near(c.greenY, s.greenY, t) && near(c.blueX, s.blueX, t)
           && near(c.blueY, s.blueY, t);
}

}  // namespace

PNGDecoder::PNGDecoder(BPositionIO* source, BPositionIO* destination, const BMessage* ioExtension,
                       const PictureLimits& limits, bool convertProfiles)
    : fReader(source),
      fWriter(destination, ioExtension),
      fLimits(limits),
      fPng(nullptr),
      fInfo(nullptr),
      fLayout(RowLayout::kBGRA),
      fPasses(1),
      fRowBytes(0),
      fStatus(B_OK),
      fEnded(false),
      fBandPass(-1),
      fBandStart(0),
      fBandEnd(0),
      fCombineInDestination(false),
      fConvertProfiles(convertProfiles)
{
}

PNGDecoder::~PNGDecoder()
{
    if (fPng != nullptr)
        png_destroy_read_struct(&fPng, fInfo != nullptr ? &fInfo : nullptr, nullptr);
}

void PNGDecoder::Error(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void PNGDecoder::Warning(png_structp, png_const_charp) {}

// Ends the decoding from inside a callback; Feed returns the status.
void PNGDecoder::Stop(status_t status)
{
    fStatus = status;
    png_longjmp(fPng, 1);
}

void PNGDecoder::SetUpTransforms()
{
    int colorType = png_get_color_type(fPng, fInfo);
    int bitDepth = png_get_bit_depth(fPng, fInfo);
    bool hasTransparency = png_get_valid(fPng, fInfo, PNG_INFO_tRNS) != 0;

    if (colorType == PNG_COLOR_TYPE_PALETTE && fWriter.DeliversCMAP8()) {
        // Keep the indexes; the writer maps the palette to the system's once.
        png_colorp entries = nullptr;
        int count = 0;
        png_get_PLTE(fPng, fInfo, &entries, &count);
        png_bytep alphas = nullptr;
        int alphaCount = 0;
        if (hasTransparency)
            png_get_tRNS(fPng, fInfo, &alphas, &alphaCount, nullptr);
        rgb_color palette[256];
        for (int i = 0; i < 256; i++) {
            palette[i] = make_color(0, 0, 0, 255);
            if (entries != nullptr && i < count)
                palette[i] = make_color(entries[i].red, entries[i].green, entries[i].blue, 255);
            if (alphas != nullptr && i < alphaCount)
                palette[i].alpha = alphas[i];
        }
        if (fProfile != nullptr)
            fProfile->ConvertColors(palette, 256);
        fWriter.SetPalette(palette, 256);
        if (bitDepth < 8)
            png_set_packing(fPng);
        fLayout = RowLayout::kIndexed;
    } else {
        if (colorType == PNG_COLOR_TYPE_PALETTE)
            png_set_palette_to_rgb(fPng);
        if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
            png_set_expand_gray_1_2_4_to_8(fPng);
        if (hasTransparency)
            png_set_tRNS_to_alpha(fPng);
        if (bitDepth == 16)
            png_set_scale_16(fPng);
        if (!(colorType & PNG_COLOR_MASK_COLOR))
            png_set_gray_to_rgb(fPng);
        png_set_bgr(fPng);
        if (!(colorType & PNG_COLOR_MASK_ALPHA) && !hasTransparency)
            png_set_filler(fPng, 0xff, PNG_FILLER_AFTER);
        fLayout = RowLayout::kBGRA;
    }
    fPasses = png_set_interlace_handling(fPng);
    png_read_update_info(fPng, fInfo);
}

std::unique_ptr<ColorProfile> png_color_profile(png_structp png, png_infop info)
{
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 length = 0;
    if (png_get_iCCP(png, info, &name, &compression, &profile, &length) != 0)
        return ColorProfile::FromICC(profile, length);
    if (png_get_valid(png, info, PNG_INFO_sRGB))
        return nullptr;
    double gamma = 0;
    bool hasGamma = png_get_gAMA(png, info, &gamma) != 0;
    Chromaticities c;
    bool hasChromaticities =
        png_get_cHRM(png, info, &c.whiteX, &c.whiteY, &c.redX, &c.redY, &c.greenX, &c.greenY, &c.blueX, &c.blueY) != 0;
    if (hasGamma && hasChromaticities && describes_srgb(gamma, c))
        return nullptr;
    if (hasGamma || hasChromaticities)
        return ColorProfile::FromChromaticities(hasChromaticities ? &c : nullptr, hasGamma ? gamma : 0);
    return nullptr;
}

void PNGDecoder::ReadColorProfile()
{
    if (fConvertProfiles)
        fProfile = png_color_profile(fPng, fInfo);
}

// Rows of a plain picture as they go out: converted to sRGB in a copy, so that
// libpng's row keeps the file's colours.
const uint8* PNGDecoder::ConvertedRows(const uint8* rows, uint32 count)
{
    if (fProfile == nullptr || fLayout != RowLayout::kBGRA)
        return rows;
    fConverted.assign(rows, rows + (size_t)count * fRowBytes);
    fProfile->ConvertRows(fConverted.data(), fWriter.Width(), count, fRowBytes);
    return fConverted.data();
}

// Called once the header chunks are in: checks the size, then sets up the rows.
status_t PNGDecoder::StartPicture()
{
    png_uint_32 width = png_get_image_width(fPng, fInfo);
    png_uint_32 height = png_get_image_height(fPng, fInfo);
    int colorType = png_get_color_type(fPng, fInfo);
    bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(fPng, fInfo, PNG_INFO_tRNS);
    status_t status = fWriter.Prepare(width, height, hasAlpha, fLimits);
    if (status != B_OK)
        return status;
    ReadColorProfile();
    SetUpTransforms();
    fRowBytes = png_get_rowbytes(fPng, fInfo);
    size_t expected = fLayout == RowLayout::kBGRA ? (size_t)width * 4 : width;
    if (fRowBytes != expected)
        return B_ILLEGAL_DATA;
    status = fWriter.Begin();
    if (status != B_OK || fPasses == 1)
        return status;
    return PrepareCombining();
}

// Passes combine in the destination's own rows when it gives them back, so an
// interlaced picture needs no more memory than a plain one; otherwise in a picture
// of the decoder's own, which counts against the limit together with the bitmap.
status_t PNGDecoder::PrepareCombining()
{
    size_t rowBytes = fWriter.RowBytes();
    try {
        fBand.assign(kPassBandRows * rowBytes, 0);
        fPassPixels.resize(fRowBytes);
        fPassDelivered.resize((size_t)fWriter.Width() * fWriter.PixelBytes());
    } catch (const std::bad_alloc&) {
        return B_NO_MEMORY;
    }
    fCombineInDestination = fWriter.ReadDeliveredRows(0, 1, fBand.data()) == B_OK;
    if (fCombineInDestination)
        return B_OK;
    uint64 pictureBytes = (uint64)rowBytes * fWriter.Height();
    status_t status = check_buffer_size(2 * pictureBytes, fLimits);
    if (status != B_OK)
        return status;
    try {
        fPicture.assign((size_t)pictureBytes, 0);
    } catch (const std::bad_alloc&) {
        return B_NO_MEMORY;
    }
    return B_OK;
}

void PNGDecoder::InfoReady(png_structp png, png_infop)
{
    PNGDecoder* decoder = (PNGDecoder*)png_get_progressive_ptr(png);
    status_t status = decoder->StartPicture();
    if (status != B_OK)
        decoder->Stop(status);
}

uint8* PNGDecoder::CombinedRow(uint32 rowNumber)
{
    size_t rowBytes = fWriter.RowBytes();
    if (fCombineInDestination)
        return fBand.data() + (size_t)(rowNumber - fBandStart) * rowBytes;
    return fPicture.data() + (size_t)rowNumber * rowBytes;
}

status_t PNGDecoder::FlushBand()
{
    if (fBandEnd == fBandStart)
        return B_OK;
    uint32 first = fBandStart, count = fBandEnd - fBandStart;
    const uint8* rows = CombinedRow(first);
    fBandStart = fBandEnd;
    return fWriter.WriteDeliveredRows(first, count, rows);
}

namespace {

// Adam7: the first column of each pass and the step between its columns.
const uint32 kFirstColumn[7] = {0, 4, 0, 2, 0, 1, 0};
const uint32 kColumnStep[7] = {8, 8, 4, 4, 2, 2, 1};

template <size_t kBytes>
void gather_pixels(const uint8* row, uint32 first, uint32 step, uint32 count, uint8* out)
{
    for (uint32 i = 0; i < count; i++)
        memcpy(out + i * kBytes, row + (size_t)(first + i * step) * kBytes, kBytes);
}

// Each pixel of a pass stands in for `block` pixels from its own column on.
template <size_t kBytes>
void spread_pixels(const uint8* pixels, uint32 first, uint32 step, uint32 block, uint32 count, uint32 width, uint8* row)
{
    for (uint32 i = 0; i < count; i++) {
        uint32 x = first + i * step;
        uint32 end = std::min(x + block, width);
        for (; x < end; x++)
            memcpy(row + (size_t)x * kBytes, pixels + i * kBytes, kBytes);
    }
}

}  // namespace

// Whether a pass's row leaves pixels of the combined row as they were: the rows it
// has no pixels in, and the passes that do not start at the first column.
bool PNGDecoder::PassKeepsPixels(const uint8* row, int pass)
{
    return row == nullptr || kFirstColumn[pass] != 0;
}

// Puts the pixels of one pass's row into the combined row, as delivered, each
// standing in for the pixels to its right that later passes bring. libpng hands
// the pass's row spread to the picture's width, each pixel repeated over its step.
void PNGDecoder::CombinePassRow(const uint8* row, int pass, uint8* combined)
{
    uint32 width = fWriter.Width();
    uint32 first = kFirstColumn[pass], step = kColumnStep[pass];
    if (first >= width)
        return;
    uint32 count = (width - first + step - 1) / step;
    bool convert = fProfile != nullptr && fLayout == RowLayout::kBGRA;
    if (step == 1 && !convert) {
        fWriter.DeliverPixels(row, width, fLayout, combined);
        return;
    }
    if (fLayout == RowLayout::kBGRA)
        gather_pixels<4>(row, first, step, count, fPassPixels.data());
    else
        gather_pixels<1>(row, first, step, count, fPassPixels.data());
    if (convert)
        fProfile->ConvertRows(fPassPixels.data(), count, 1, 0);
    if (step == 1) {
        fWriter.DeliverPixels(fPassPixels.data(), width, fLayout, combined);
        return;
    }
    fWriter.DeliverPixels(fPassPixels.data(), count, fLayout, fPassDelivered.data());
    if (fWriter.PixelBytes() == 4)
        spread_pixels<4>(fPassDelivered.data(), first, step, step - first, count, width, combined);
    else
        spread_pixels<1>(fPassDelivered.data(), first, step, step - first, count, width, combined);
}

void PNGDecoder::TakeRow(png_bytep row, png_uint_32 rowNumber, int pass)
{
    if (rowNumber >= fWriter.Height() || pass < 0 || pass >= 7)
        return;
    if (fPasses == 1) {
        if (row == nullptr)
            return;
        status_t status = fWriter.WriteRow(rowNumber, ConvertedRows(row, 1), fLayout);
        if (status != B_OK)
            Stop(status);
        return;
    }
    // libpng calls for the rows below a pass's row with that row again, so each
    // pass covers the whole picture; rows of a pass go out in bands.
    if (pass != fBandPass || rowNumber != fBandEnd) {
        status_t status = FlushBand();
        if (status != B_OK)
            Stop(status);
        fBandPass = pass;
        fBandStart = fBandEnd = rowNumber;
    }
    uint8* combined = CombinedRow(rowNumber);
    if (fCombineInDestination && PassKeepsPixels(row, pass)) {
        status_t status = fWriter.ReadDeliveredRows(rowNumber, 1, combined);
        if (status != B_OK)
            Stop(status);
    }
    if (row != nullptr)
        CombinePassRow(row, pass, combined);
    fBandEnd = rowNumber + 1;
    if (fBandEnd - fBandStart >= kPassBandRows || fBandEnd == fWriter.Height()) {
        status_t status = FlushBand();
        if (status != B_OK)
            Stop(status);
    }
}

void PNGDecoder::RowReady(png_structp png, png_bytep row, png_uint_32 rowNumber, int pass)
{
    ((PNGDecoder*)png_get_progressive_ptr(png))->TakeRow(row, rowNumber, pass);
}

void PNGDecoder::EndReached(png_structp png, png_infop)
{
    ((PNGDecoder*)png_get_progressive_ptr(png))->fEnded = true;
}

status_t PNGDecoder::Feed(uint8* data, size_t size)
{
    if (setjmp(png_jmpbuf(fPng)))
        return fStatus != B_OK ? fStatus : (status_t)B_ILLEGAL_DATA;
    png_process_data(fPng, fInfo, data, size);
    return B_OK;
}

status_t PNGDecoder::Decode()
{
    fPng = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, Error, Warning);
    if (fPng == nullptr)
        return B_NO_MEMORY;
    fInfo = png_create_info_struct(fPng);
    if (fInfo == nullptr)
        return B_NO_MEMORY;
    png_set_user_limits(fPng, kMaxPictureSide, kMaxPictureSide);
    png_set_chunk_malloc_max(fPng, kMaxChunkBytes);
    png_set_chunk_cache_max(fPng, kMaxCachedChunks);
    png_set_keep_unknown_chunks(fPng, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(fPng, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks, (int)(sizeof(kSkippedChunks) / 5));
    if (fConvertProfiles)
        png_set_keep_unknown_chunks(fPng, PNG_HANDLE_CHUNK_AS_DEFAULT, kColorChunks, (int)(sizeof(kColorChunks) / 5));
    png_set_progressive_read_fn(fPng, this, InfoReady, RowReady, EndReached);

    std::vector<uint8> buffer(kFeedSize);
    status_t status = B_OK;
    while (status == B_OK && !fEnded) {
        ssize_t got = fReader.Read(buffer.data(), buffer.size());
        if (got <= 0) {
            status = got < 0 ? (status_t)got : (status_t)B_ILLEGAL_DATA;
            break;
        }
        status = Feed(buffer.data(), (size_t)got);
    }
    // Rows of an unfinished pass that were combined already still go out.
    if (status != B_OK && fPasses > 1 && fStatus == B_OK)
        FlushBand();
    return status;
}
