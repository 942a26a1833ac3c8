/*
 * Turns a bitmap stream into a PNG using libpng's row-by-row writer. Encode reads the bitmap
 * header, picks a pixel kind from its colour space, then writes the header chunks and the rows.
 * That kind decides the PNG colour type, the row size and how NextRow converts a row, so it has to
 * be settled before any of them is used. Plain pictures pass through one row buffer; interlaced
 * ones are first gathered whole in memory. libpng reports failures by long jump, so the methods
 * that write catch it and turn it into a status.
 */
#include "PNGEncoder.h"

#include <cstring>

#include "DataIO.h"
#include "PictureLimits.h"
#include "RowConversion.h"

using namespace translators;

PNGEncoder::PNGEncoder(BPositionIO* source, BPositionIO* destination, int compression, bool interlace,
                       const char* comment, const PictureLimits& limits)
    : fReader(source),
      fLimits(limits),
      fDestination(destination),
      fCompression(compression),
      fInterlace(interlace),
      fComment(comment),
      fKind(Kind::kRGB),
      fPng(nullptr),
      fInfo(nullptr),
      fWriteStatus(B_OK)
{
}

// Copes with an Encode that stopped at any point: neither struct, only fPng, or both may exist.
PNGEncoder::~PNGEncoder()
{
    if (fPng != nullptr)
        png_destroy_write_struct(&fPng, fInfo != nullptr ? &fInfo : nullptr);
}

// The status is stored before png_error because the jump carries no cause; the setjmp branches in
// WriteInfo and WriteRows return it. A short write, say 100 of 8192 bytes, gives no error code of
// its own and becomes B_IO_ERROR.
void PNGEncoder::WriteData(png_structp png, png_bytep data, size_t length)
{
    PNGEncoder* encoder = (PNGEncoder*)png_get_io_ptr(png);
    ssize_t written = encoder->fDestination->Write(data, length);
    if (written != (ssize_t)length) {
        encoder->fWriteStatus = written < 0 ? (status_t)written : B_IO_ERROR;
        png_error(png, "cannot write");
    }
}

void PNGEncoder::Flush(png_structp) {}

// libpng requires that an error handler does not return, so this jumps to the setjmp made last.
void PNGEncoder::Error(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void PNGEncoder::Warning(png_structp, png_const_charp) {}

static bool is_ascii(const char* text)
{
    for (; *text != '\0'; text++) {
        if ((unsigned char)*text >= 0x80)
            return false;
    }
    return true;
}

// Size of one row as handed to libpng, which need not equal the bitmap's own row length. One-bit
// rows round up to whole bytes: a width of 10 takes (10 + 7) / 8 = 2.
size_t PNGEncoder::PNGRowBytes() const
{
    uint32 width = fReader.Width();
    switch (fKind) {
        case Kind::kRGBA:
            return (size_t)width * 4;
        case Kind::kRGB:
            return (size_t)width * 4;  // BGRX, the filler byte is dropped
        case Kind::kPalette:
        case Kind::kGray8:
            return width;
        case Kind::kGray1:
            return (width + 7) / 8;
    }
    return 0;
}

status_t PNGEncoder::WriteInfo()
{
    // A jump may only land in a function that is still running, so WriteRows sets its own target
    // once this one has returned.
    if (setjmp(png_jmpbuf(fPng)))
        return fWriteStatus != B_OK ? fWriteStatus : B_ERROR;
    png_set_write_fn(fPng, this, WriteData, Flush);
    png_set_compression_level(fPng, fCompression);

    int colorType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    switch (fKind) {
        case Kind::kRGBA:
            colorType = PNG_COLOR_TYPE_RGB_ALPHA;
            break;
        case Kind::kRGB:
            colorType = PNG_COLOR_TYPE_RGB;
            break;
        case Kind::kPalette:
            colorType = PNG_COLOR_TYPE_PALETTE;
            break;
        case Kind::kGray8:
            colorType = PNG_COLOR_TYPE_GRAY;
            break;
        case Kind::kGray1:
            colorType = PNG_COLOR_TYPE_GRAY;
            bitDepth = 1;
            break;
    }
    png_set_IHDR(fPng, fInfo, fReader.Width(), fReader.Height(), bitDepth, colorType,
                 fInterlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);

    if (fKind == Kind::kPalette) {
        const color_map* map = system_colors();
        png_color entries[256];
        png_byte alphas[256];
        // tRNS may stop early, since palette entries beyond its end count as opaque. If index 3 is
        // the last with an alpha other than 255, four alphas are written; if all are 255, the
        // chunk is left out.
        int lastTranslucent = -1;
        for (int i = 0; i < 256; i++) {
            entries[i].red = map->color_list[i].red;
            entries[i].green = map->color_list[i].green;
            entries[i].blue = map->color_list[i].blue;
            alphas[i] = map->color_list[i].alpha;
            if (alphas[i] != 255)
                lastTranslucent = i;
        }
        png_set_PLTE(fPng, fInfo, entries, 256);
        if (lastTranslucent >= 0)
            png_set_tRNS(fPng, fInfo, alphas, lastTranslucent + 1, nullptr);
    }

    if (fComment != nullptr) {
        png_text text;
        memset(&text, 0, sizeof(text));
        text.key = (png_charp) "Comment";
        text.text = (png_charp)fComment;
        // tEXt holds Latin-1, so text with bytes of 0x80 and up goes into iTXt, which is defined
        // as UTF-8.
        text.compression = is_ascii(fComment) ? PNG_TEXT_COMPRESSION_NONE : PNG_ITXT_COMPRESSION_NONE;
        png_set_text(fPng, fInfo, &text, 1);
    }
    png_write_info(fPng, fInfo);

    // These transforms concern the row data only. The filler has to be set after png_write_info,
    // which resets the channel count libpng expects from the caller to the file's three.
    if (fKind == Kind::kRGBA || fKind == Kind::kRGB)
        png_set_bgr(fPng);
    if (fKind == Kind::kRGB)
        png_set_filler(fPng, 0, PNG_FILLER_AFTER);
    return B_OK;
}

// Reads the next bitmap row in sequence and leaves it in the layout libpng is given. It cannot go
// back, so each row can be fetched only once. A one-bit byte 0xF0 comes out as 0x0F.
status_t PNGEncoder::NextRow(uint8* row)
{
    if (fKind == Kind::kRGBA || fKind == Kind::kRGB)
        return fReader.ReadRowBGRA(row);
    status_t status = fReader.ReadRow(fRow.data());
    if (status != B_OK)
        return status;
    if (fKind == Kind::kGray1) {
        // The bitmap's 1 is black, PNG's 1 is white.
        for (size_t i = 0; i < PNGRowBytes(); i++)
            row[i] = (uint8)~fRow[i];
    } else {
        memcpy(row, fRow.data(), fReader.Width());
    }
    return B_OK;
}

status_t PNGEncoder::GatherPicture()
{
    size_t rowBytes = PNGRowBytes();
    uint32 height = fReader.Height();
    // The product is taken in 64 bits and checked before anything is allocated.
    status_t status = check_buffer_size((uint64)rowBytes * height, fLimits);
    if (status != B_OK)
        return status;
    fPicture.resize(rowBytes * height);
    for (uint32 y = 0; y < height; y++) {
        status = NextRow(fPicture.data() + y * rowBytes);
        if (status != B_OK)
            return status;
    }
    return B_OK;
}

status_t PNGEncoder::WriteRows()
{
    if (setjmp(png_jmpbuf(fPng)))
        return fWriteStatus != B_OK ? fWriteStatus : B_ERROR;
    // Gives 7 for Adam7 and 1 otherwise. libpng wants every full row in each pass and picks out
    // the pixels itself; with a single pass, rows can come straight from the reader.
    int passes = png_set_interlace_handling(fPng);
    for (int pass = 0; pass < passes; pass++) {
        for (uint32 y = 0; y < fReader.Height(); y++) {
            if (fInterlace) {
                png_write_row(fPng, fPicture.data() + y * PNGRowBytes());
                continue;
            }
            status_t status = NextRow(fRowOut.data());
            if (status != B_OK)
                return status;
            png_write_row(fPng, fRowOut.data());
        }
    }
    png_write_end(fPng, nullptr);
    return B_OK;
}

status_t PNGEncoder::Encode()
{
    status_t status = fReader.ReadHeader();
    if (status != B_OK)
        return status;
    switch (fReader.Space()) {
        case B_CMAP8:
            fKind = Kind::kPalette;
            break;
        case B_GRAY8:
            fKind = Kind::kGray8;
            break;
        case B_GRAY1:
            fKind = Kind::kGray1;
            break;
        default:
            fKind = fReader.MayHaveAlpha() ? Kind::kRGBA : Kind::kRGB;
            break;
    }
    fRow.resize(max_c<size_t>(fReader.RowBytes(), 1));

    fPng = png_create_write_struct(PNG_LIBPNG_VER_STRING, this, Error, Warning);
    if (fPng == nullptr)
        return B_NO_MEMORY;
    fInfo = png_create_info_struct(fPng);
    if (fInfo == nullptr)
        return B_NO_MEMORY;
    // Every interlaced pass reads every row: gather the picture first.
    if (fInterlace)
        status = GatherPicture();
    else
        fRowOut.resize(PNGRowBytes());
    if (status != B_OK)
        return status;
    status = WriteInfo();
    if (status != B_OK)
        return status;
    return WriteRows();
}
