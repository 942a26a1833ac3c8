#include "JPEGDecoder.h"

#include <jerror.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "ExifOrientation.h"

using namespace translators;

namespace {

// Scans past this many mean a file built to make the decoder go round forever.
const int kMaxScans = 100;
// Rows asked of libjpeg at a time; it gives one row group at most.
const uint32 kScanlineRows = 16;
const size_t kInputBufferSize = 64 * 1024;
// Rows of a turned picture go out this many at a time.
const uint32 kTurnedBandRows = 64;

const JOCTET kEndMarker[2] = {0xFF, JPEG_EOI};

}  // namespace

JPEGDecoder::JPEGDecoder(BPositionIO* source, BPositionIO* destination, const BMessage* ioExtension,
                         const PictureLimits& limits, bool applyOrientation, bool convertProfiles)
    : fReader(source),
      fWriter(destination, ioExtension),
      fLimits(limits),
      fApplyOrientation(applyOrientation),
      fConvertProfiles(convertProfiles),
      fOrientation(1),
      fCreated(false),
      fEndOfData(false),
      fDataShort(false),
      fTooManyScans(false),
      fProgressive(false),
      fInput(kInputBufferSize)
{
    memset(&fInfo, 0, sizeof(fInfo));
    memset(&fError, 0, sizeof(fError));
    memset(&fSource, 0, sizeof(fSource));
    memset(&fProgress, 0, sizeof(fProgress));
}

JPEGDecoder::~JPEGDecoder()
{
    if (fCreated)
        jpeg_destroy_decompress(&fInfo);
}

void JPEGDecoder::InitSource(j_decompress_ptr)
{
}

boolean JPEGDecoder::FillInputBuffer(j_decompress_ptr cinfo)
{
    SourceManager* source = (SourceManager*)cinfo->src;
    JPEGDecoder* decoder = source->decoder;
    ssize_t got = decoder->fReader.Read(decoder->fInput.data(), decoder->fInput.size());
    if (got <= 0) {
        // As libjpeg's own sources do: an end marker lets it finish what it has.
        decoder->fEndOfData = true;
        source->manager.next_input_byte = kEndMarker;
        source->manager.bytes_in_buffer = sizeof(kEndMarker);
        return TRUE;
    }
    source->manager.next_input_byte = decoder->fInput.data();
    source->manager.bytes_in_buffer = (size_t)got;
    return TRUE;
}

void JPEGDecoder::SkipInputData(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    SourceManager* source = (SourceManager*)cinfo->src;
    if ((size_t)count <= source->manager.bytes_in_buffer) {
        source->manager.next_input_byte += count;
        source->manager.bytes_in_buffer -= (size_t)count;
        return;
    }
    uint64 rest = (uint64)count - source->manager.bytes_in_buffer;
    source->manager.bytes_in_buffer = 0;
    source->decoder->fReader.Skip(rest);
}

void JPEGDecoder::TermSource(j_decompress_ptr)
{
}

void JPEGDecoder::ErrorExit(j_common_ptr cinfo)
{
    longjmp(((ErrorManager*)cinfo->err)->jump, 1);
}

void JPEGDecoder::EmitMessage(j_common_ptr cinfo, int level)
{
    // A warning that the entropy data hit the end (or a marker) means rows are missing.
    if (level < 0 && cinfo->err->msg_code == JWRN_HIT_MARKER) {
        JPEGDecoder* decoder = ((SourceManager*)((j_decompress_ptr)cinfo)->src)->decoder;
        decoder->fDataShort = true;
    }
}

void JPEGDecoder::Progress(j_common_ptr cinfo)
{
    j_decompress_ptr info = (j_decompress_ptr)cinfo;
    if (info->input_scan_number > kMaxScans) {
        ((ProgressMonitor*)cinfo->progress)->decoder->fTooManyScans = true;
        ErrorExit(cinfo);
    }
}

status_t JPEGDecoder::FailureStatus() const
{
    int code = fError.manager.msg_code;
    if (!fTooManyScans && (code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE))
        return B_NO_MEMORY;
    return B_ILLEGAL_DATA;
}

int JPEGDecoder::ReadOrientation() const
{
    for (jpeg_saved_marker_ptr marker = fInfo.marker_list; marker != NULL; marker = marker->next) {
        if (marker->marker == JPEG_APP0 + 1) {
            int orientation = exif_orientation(marker->data, marker->data_length);
            if (orientation != 1)
                return orientation;
        }
    }
    return 1;
}

status_t JPEGDecoder::ReadHeader()
{
    if (setjmp(fError.jump))
        return FailureStatus();
    fInfo.err = jpeg_std_error(&fError.manager);
    fError.manager.error_exit = ErrorExit;
    fError.manager.emit_message = EmitMessage;
    jpeg_create_decompress(&fInfo);
    fCreated = true;
    fInfo.mem->max_memory_to_use = (long)min_c<uint64>(fLimits.maxBytes, LONG_MAX);

    fSource.decoder = this;
    fSource.manager.init_source = InitSource;
    fSource.manager.fill_input_buffer = FillInputBuffer;
    fSource.manager.skip_input_data = SkipInputData;
    fSource.manager.resync_to_restart = jpeg_resync_to_restart;
    fSource.manager.term_source = TermSource;
    fInfo.src = &fSource.manager;
    fProgress.decoder = this;
    fProgress.manager.progress_monitor = Progress;
    fInfo.progress = &fProgress.manager;

    jpeg_save_markers(&fInfo, JPEG_APP0 + 1, 0xFFFF);
    if (fConvertProfiles)
        jpeg_save_markers(&fInfo, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(&fInfo, TRUE);
    fProgressive = jpeg_has_multiple_scans(&fInfo);
    return B_OK;
}

void JPEGDecoder::SetOutputSpace()
{
    bool cmyk = fInfo.jpeg_color_space == JCS_CMYK || fInfo.jpeg_color_space == JCS_YCCK;
    fInfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
}

void JPEGDecoder::ReadColorProfile()
{
    JOCTET* icc = NULL;
    unsigned int length = 0;
    if (setjmp(fError.jump))
        return;
    if (!fConvertProfiles || !jpeg_read_icc_profile(&fInfo, &icc, &length))
        return;
    ProfilePixels pixels = ProfilePixels::kBGRA;
    if (fInfo.jpeg_color_space == JCS_CMYK || fInfo.jpeg_color_space == JCS_YCCK)
        pixels = fInfo.saw_Adobe_marker ? ProfilePixels::kInvertedCMYK : ProfilePixels::kCMYK;
    if (length <= kMaxProfileBytes)
        fProfile = ColorProfile::FromICC(icc, length, pixels);
    free(icc);
}

void JPEGDecoder::ConvertScanlines(uint32 count)
{
    uint32 width = fInfo.output_width;
    // A CMYK profile turns the inks into colours itself.
    bool profileTakesInks = fProfile != NULL && fProfile->Pixels() != ProfilePixels::kBGRA;
    if (profileTakesInks)
        fProfile->ConvertRows(fScanlines.data(), width, count, (size_t)width * 4);
    for (uint32 row = 0; row < count; row++) {
        uint8* p = fScanlines.data() + (size_t)row * width * 4;
        if (fInfo.out_color_space == JCS_CMYK && !profileTakesInks) {
            // Adobe's files store the inks inverted: 255 is no ink.
            bool inverted = fInfo.saw_Adobe_marker;
            for (uint32 x = 0; x < width; x++, p += 4) {
                uint32 c = inverted ? p[0] : 255 - p[0];
                uint32 m = inverted ? p[1] : 255 - p[1];
                uint32 y = inverted ? p[2] : 255 - p[2];
                uint32 k = inverted ? p[3] : 255 - p[3];
                p[0] = (uint8)((y * k + 127) / 255);
                p[1] = (uint8)((m * k + 127) / 255);
                p[2] = (uint8)((c * k + 127) / 255);
                p[3] = 255;
            }
            p = fScanlines.data() + (size_t)row * width * 4;
        }
        if (fOrientation == 2 || fOrientation == 3) {
            uint32* pixels = (uint32*)p;
            for (uint32 l = 0, r = width - 1; l < r; l++, r--) {
                uint32 t = pixels[l];
                pixels[l] = pixels[r];
                pixels[r] = t;
            }
        }
    }
    if (fProfile != NULL && !profileTakesInks)
        fProfile->ConvertRows(fScanlines.data(), width, count, (size_t)width * 4);
}

status_t JPEGDecoder::WriteScanlines(uint32 firstRow, uint32 count)
{
    size_t rowBytes = (size_t)fInfo.output_width * 4;
    if (fOrientation != 3 && fOrientation != 4)
        return fWriter.WriteRows(firstRow, count, fScanlines.data(), rowBytes, RowLayout::kBGRA);
    // Upside down: the rows of a batch go the other way, still in one write.
    for (uint32 i = 0, j = count - 1; i < j; i++, j--)
        std::swap_ranges(fScanlines.data() + i * rowBytes, fScanlines.data() + (i + 1) * rowBytes,
                         fScanlines.data() + j * rowBytes);
    return fWriter.WriteRows(fWriter.Height() - firstRow - count, count, fScanlines.data(), rowBytes,
                             RowLayout::kBGRA);
}

// libjpeg hands out a row group a call (two rows for most colour pictures); a batch
// is an MCU row's worth, so the work on it (colour conversion) is worth sharing out.
uint32 JPEGDecoder::ReadScanlines(JSAMPROW* rows)
{
    uint32 count = 0;
    while (count < kScanlineRows && fInfo.output_scanline < fInfo.output_height) {
        uint32 got = jpeg_read_scanlines(&fInfo, rows + count, kScanlineRows - count);
        count += got;
        // Rows after the data ran short are libjpeg's filling: the batch ends there.
        if (got == 0 || fDataShort)
            break;
    }
    return count;
}

status_t JPEGDecoder::OutputPass(bool stopWhenShort)
{
    JSAMPROW rows[kScanlineRows];
    size_t rowBytes = (size_t)fInfo.output_width * 4;
    for (uint32 i = 0; i < kScanlineRows; i++)
        rows[i] = fScanlines.data() + i * rowBytes;
    while (fInfo.output_scanline < fInfo.output_height) {
        uint32 first = fInfo.output_scanline;
        uint32 count = ReadScanlines(rows);
        if (count == 0)
            return B_ILLEGAL_DATA;
        ConvertScanlines(count);
        status_t status = WriteScanlines(first, count);
        if (status != B_OK)
            return status;
        if (stopWhenShort && fDataShort)
            return B_ILLEGAL_DATA;
    }
    return B_OK;
}

status_t JPEGDecoder::DecodeRows()
{
    if (setjmp(fError.jump))
        return FailureStatus();
    SetOutputSpace();
    jpeg_start_decompress(&fInfo);
    status_t status = fWriter.Begin();
    if (status == B_OK)
        status = OutputPass(true);
    if (status != B_OK)
        return status;
    jpeg_finish_decompress(&fInfo);
    return B_OK;
}

status_t JPEGDecoder::DecodeScans()
{
    if (setjmp(fError.jump))
        return FailureStatus();
    SetOutputSpace();
    fInfo.buffered_image = TRUE;
    jpeg_start_decompress(&fInfo);
    status_t status = fWriter.Begin();
    if (status != B_OK)
        return status;
    int nextShown = 1;
    for (;;) {
        int result;
        do {
            result = jpeg_consume_input(&fInfo);
            // libjpeg watches no progress while it only takes input in.
            if (fInfo.input_scan_number > kMaxScans) {
                fTooManyScans = true;
                return B_ILLEGAL_DATA;
            }
        } while (result != JPEG_REACHED_EOI && result != JPEG_SUSPENDED
                 && !(result == JPEG_SCAN_COMPLETED && fInfo.input_scan_number >= nextShown));
        jpeg_start_output(&fInfo, fInfo.input_scan_number);
        status = OutputPass(false);
        if (status != B_OK)
            return status;
        jpeg_finish_output(&fInfo);
        if (jpeg_input_complete(&fInfo) || result == JPEG_SUSPENDED)
            break;
        nextShown = fInfo.output_scan_number * 2;
    }
    jpeg_finish_decompress(&fInfo);
    return fDataShort ? (status_t)B_ILLEGAL_DATA : (status_t)B_OK;
}

status_t JPEGDecoder::DecodeTurned()
{
    if (setjmp(fError.jump))
        return FailureStatus();
    SetOutputSpace();
    jpeg_start_decompress(&fInfo);
    status_t status = fWriter.Begin();
    if (status != B_OK)
        return status;

    JSAMPROW rows[kScanlineRows];
    uint32 width = fInfo.output_width;
    uint32 height = fInfo.output_height;
    uint32 turnedWidth = fWriter.Width();
    for (uint32 i = 0; i < kScanlineRows; i++)
        rows[i] = fScanlines.data() + (size_t)i * width * 4;
    uint32* picture = (uint32*)fPicture.data();
    while (fInfo.output_scanline < height && !fDataShort) {
        uint32 first = fInfo.output_scanline;
        uint32 count = ReadScanlines(rows);
        if (count == 0)
            break;
        ConvertScanlines(count);
        for (uint32 row = 0; row < count; row++) {
            const uint32* pixels = (const uint32*)rows[row];
            for (uint32 x = 0; x < width; x++) {
                uint32 tx, ty;
                oriented_position(fOrientation, width, height, x, first + row, &tx, &ty);
                picture[(size_t)ty * turnedWidth + tx] = pixels[x];
            }
        }
    }
    bool complete = fInfo.output_scanline >= height && !fDataShort;
    for (uint32 y = 0; y < fWriter.Height(); y += kTurnedBandRows) {
        uint32 count = min_c(kTurnedBandRows, fWriter.Height() - y);
        status = fWriter.WriteRows(y, count, fPicture.data() + (size_t)y * turnedWidth * 4,
                                   (size_t)turnedWidth * 4, RowLayout::kBGRA);
        if (status != B_OK)
            return status;
    }
    if (!complete)
        return B_ILLEGAL_DATA;
    jpeg_finish_decompress(&fInfo);
    return B_OK;
}

status_t JPEGDecoder::Decode()
{
    status_t status = ReadHeader();
    if (status != B_OK)
        return status;
    fOrientation = fApplyOrientation ? ReadOrientation() : 1;
    ReadColorProfile();
    uint32 width = fInfo.image_width;
    uint32 height = fInfo.image_height;
    bool turned = orientation_swaps_sides(fOrientation);
    if (turned)
        std::swap(width, height);
    status = fWriter.Prepare(width, height, false, fLimits);
    if (status != B_OK)
        return status;

    fScanlines.assign((size_t)kScanlineRows * fInfo.image_width * 4, 0);
    if (turned) {
        uint64 bytes = (uint64)width * height * 4;
        status = check_buffer_size(bytes, fLimits);
        if (status != B_OK)
            return status;
        // Opaque black where the data may end early.
        fPicture.assign((size_t)bytes, 0);
        for (size_t i = 3; i < fPicture.size(); i += 4)
            fPicture[i] = 255;
        return DecodeTurned();
    }
    return fProgressive ? DecodeScans() : DecodeRows();
}
