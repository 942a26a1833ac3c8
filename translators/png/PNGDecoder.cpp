#include "PNGDecoder.h"

#include "DataIO.h"
#include "RowConversion.h"

using namespace translators;

namespace {

// Ancillary chunks (text, profiles) never get more memory than this, nor more chunks.
const png_alloc_size_t kMaxChunkBytes = 8 * 1024 * 1024;
const png_uint_32 kMaxCachedChunks = 1000;
// Interlaced passes go out in bands of this many rows: one Adam7 block high.
const uint32 kPassBandRows = 8;

// Ancillary chunks the picture does not need. libpng allocates the length a text
// or profile chunk claims before reading it, whatever the file holds; skipped
// chunks are only read past.
const png_byte kSkippedChunks[] =
    "bKGD\0cHRM\0cICP\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0sBIT\0sCAL\0sPLT\0sRGB\0"
    "sTER\0tEXt\0tIME\0zTXt";

}  // namespace

PNGDecoder::PNGDecoder(BPositionIO* source, BPositionIO* destination, const BMessage* ioExtension,
                       const PictureLimits& limits)
    : fReader(source),
      fWriter(destination, ioExtension),
      fLimits(limits),
      fPng(NULL),
      fInfo(NULL),
      fLayout(RowLayout::kBGRA),
      fPasses(1)
{
}

PNGDecoder::~PNGDecoder()
{
    if (fPng != NULL)
        png_destroy_read_struct(&fPng, fInfo != NULL ? &fInfo : NULL, NULL);
}

void PNGDecoder::ReadData(png_structp png, png_bytep data, size_t length)
{
    PNGDecoder* decoder = (PNGDecoder*)png_get_io_ptr(png);
    if (decoder->fReader.ReadExactly(data, length) != B_OK)
        png_error(png, "the data ends early");
}

void PNGDecoder::Error(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void PNGDecoder::Warning(png_structp, png_const_charp)
{
}

status_t PNGDecoder::ReadInfo()
{
    if (setjmp(png_jmpbuf(fPng)))
        return B_ILLEGAL_DATA;
    png_set_read_fn(fPng, this, ReadData);
    png_set_user_limits(fPng, kMaxPictureSide, kMaxPictureSide);
    png_set_chunk_malloc_max(fPng, kMaxChunkBytes);
    png_set_chunk_cache_max(fPng, kMaxCachedChunks);
    png_set_keep_unknown_chunks(fPng, PNG_HANDLE_CHUNK_NEVER, NULL, 0);
    png_set_keep_unknown_chunks(fPng, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks, (int)(sizeof(kSkippedChunks) / 5));
    png_read_info(fPng, fInfo);
    return B_OK;
}

status_t PNGDecoder::SetUpTransforms()
{
    if (setjmp(png_jmpbuf(fPng)))
        return B_ILLEGAL_DATA;
    int colorType = png_get_color_type(fPng, fInfo);
    int bitDepth = png_get_bit_depth(fPng, fInfo);
    bool hasTransparency = png_get_valid(fPng, fInfo, PNG_INFO_tRNS) != 0;

    if (colorType == PNG_COLOR_TYPE_PALETTE && fWriter.DeliversCMAP8()) {
        // Keep the indexes; the writer maps the palette to the system's once.
        png_colorp entries = NULL;
        int count = 0;
        png_get_PLTE(fPng, fInfo, &entries, &count);
        png_bytep alphas = NULL;
        int alphaCount = 0;
        if (hasTransparency)
            png_get_tRNS(fPng, fInfo, &alphas, &alphaCount, NULL);
        rgb_color palette[256];
        for (int i = 0; i < 256; i++) {
            palette[i] = make_color(0, 0, 0, 255);
            if (entries != NULL && i < count)
                palette[i] = make_color(entries[i].red, entries[i].green, entries[i].blue, 255);
            if (alphas != NULL && i < alphaCount)
                palette[i].alpha = alphas[i];
        }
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

    size_t expected = fLayout == RowLayout::kBGRA ? (size_t)fWriter.Width() * 4 : fWriter.Width();
    return png_get_rowbytes(fPng, fInfo) == expected ? (status_t)B_OK : (status_t)B_ILLEGAL_DATA;
}

status_t PNGDecoder::ReadPlainRows()
{
    if (setjmp(png_jmpbuf(fPng)))
        return B_ILLEGAL_DATA;
    for (uint32 y = 0; y < fWriter.Height(); y++) {
        png_read_row(fPng, fRows.data(), NULL);
        status_t status = fWriter.WriteRow(y, fRows.data(), fLayout);
        if (status != B_OK)
            return status;
    }
    return B_OK;
}

status_t PNGDecoder::ReadInterlacedPasses()
{
    if (setjmp(png_jmpbuf(fPng)))
        return B_ILLEGAL_DATA;
    size_t rowBytes = png_get_rowbytes(fPng, fInfo);
    uint32 height = fWriter.Height();
    for (int pass = 0; pass < fPasses; pass++) {
        uint32 bandStart = 0;
        for (uint32 y = 0; y < height; y++) {
            // As the display row, libpng also copies each row of the pass over the
            // rows below it that the pass skips, so every pass covers the picture.
            png_read_row(fPng, NULL, fRows.data() + y * rowBytes);
            if (y + 1 - bandStart < kPassBandRows && y + 1 < height)
                continue;
            status_t status = fWriter.WriteRows(bandStart, y + 1 - bandStart, fRows.data() + bandStart * rowBytes,
                                                rowBytes, fLayout);
            if (status != B_OK)
                return status;
            bandStart = y + 1;
        }
    }
    return B_OK;
}

status_t PNGDecoder::Decode()
{
    fPng = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, Error, Warning);
    if (fPng == NULL)
        return B_NO_MEMORY;
    fInfo = png_create_info_struct(fPng);
    if (fInfo == NULL)
        return B_NO_MEMORY;

    status_t status = ReadInfo();
    if (status != B_OK)
        return status;
    png_uint_32 width = png_get_image_width(fPng, fInfo);
    png_uint_32 height = png_get_image_height(fPng, fInfo);
    int colorType = png_get_color_type(fPng, fInfo);
    bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(fPng, fInfo, PNG_INFO_tRNS);
    status = fWriter.Prepare(width, height, hasAlpha, fLimits);
    if (status != B_OK)
        return status;
    status = SetUpTransforms();
    if (status != B_OK)
        return status;

    size_t rowBytes = png_get_rowbytes(fPng, fInfo);
    if (fPasses > 1) {
        // The passes combine in memory; this needs the whole picture once more.
        uint64 bytes = (uint64)rowBytes * height;
        status = check_buffer_size(bytes, fLimits);
        if (status != B_OK)
            return status;
        fRows.assign((size_t)bytes, 0);
    } else {
        fRows.assign(rowBytes, 0);
    }

    status = fWriter.Begin();
    if (status != B_OK)
        return status;
    return fPasses > 1 ? ReadInterlacedPasses() : ReadPlainRows();
}
