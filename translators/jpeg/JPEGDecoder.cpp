#include "JPEGDecoder.h"

#include <jerror.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

using namespace translators;

namespace {

// Scans past this many mean a file built to make the decoder go round forever.
const int kMaxScans = 100;
// Rows asked of libjpeg at a time; it gives one row group at most.
const uint32 kScanlineRows = 16;
const size_t kInputBufferSize = 64 * 1024;
// With a profile, libjpeg decodes into one batch while this many more convert: a
// conversion held up by a busy machine seldom keeps the decoder waiting.
const size_t kConvertingBatches = 3;
// EXIF shares APP1 with XMP: its markers begin with its name.
const uint8 kExifName[6] = {'E', 'x', 'i', 'f', 0, 0};

const JOCTET kEndMarker[2] = {0xFF, JPEG_EOI};

}  // namespace

JPEGDecoder::JPEGDecoder(BPositionIO* source, BPositionIO* destination, const BMessage* ioExtension,
                         const PictureLimits& limits, const PictureReadSettings& settings)
    : fReader(source),
      fWriter(destination, ioExtension),
      fOriented(&fWriter, 1),
      fLimits(limits),
      fSettings(settings),
      fCreated(false),
      fEndOfData(false),
      fDataShort(false),
      fTooManyScans(false),
      fProgressive(false),
      fInput(kInputBufferSize),
      fDecoding(0),
      fWriteStatus(B_OK)
{
    memset(&fInfo, 0, sizeof(fInfo));
    memset(&fError, 0, sizeof(fError));
    memset(&fSource, 0, sizeof(fSource));
    memset(&fProgress, 0, sizeof(fProgress));
}

JPEGDecoder::~JPEGDecoder()
{
    // The workers may still be making the profile, or converting rows of a batch
    // that failed to go out.
    ConversionWorkers::Shared().Finish(fMakingProfile);
    for (Batch& batch : fBatches)
        ConversionWorkers::Shared().Finish(batch.conversion);
    if (fCreated)
        jpeg_destroy_decompress(&fInfo);
}

void JPEGDecoder::InitSource(j_decompress_ptr) {}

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

void JPEGDecoder::TermSource(j_decompress_ptr) {}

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
    for (jpeg_saved_marker_ptr marker = fInfo.marker_list; marker != nullptr; marker = marker->next) {
        if (marker->marker == JPEG_APP0 + 1 && marker->data_length >= sizeof(kExifName)
            && memcmp(marker->data, kExifName, sizeof(kExifName)) == 0) {
            int orientation = exif_block_orientation(marker->data, marker->data_length);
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
    if (fSettings.convertProfiles)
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
    JOCTET* icc = nullptr;
    unsigned int length = 0;
    if (setjmp(fError.jump))
        return;
    if (!fSettings.convertProfiles || !jpeg_read_icc_profile(&fInfo, &icc, &length))
        return;
    if (length <= kMaxProfileBytes)
        fICC.assign(icc, icc + length);
    free(icc);
    if (fICC.empty())
        return;
    ProfilePixels pixels = ProfilePixels::kBGRA;
    if (fInfo.jpeg_color_space == JCS_CMYK || fInfo.jpeg_color_space == JCS_YCCK)
        pixels = fInfo.saw_Adobe_marker ? ProfilePixels::kInvertedCMYK : ProfilePixels::kCMYK;
    // Making the profile takes as long as decoding a dozen batches: a worker makes
    // it while libjpeg starts.
    fMakingProfile = ConversionWorkers::Shared().Start(1, [this, pixels](int) {
        try {
            fProfile = ColorProfile::FromICC(fICC.data(), fICC.size(), pixels);
        } catch (...) {
            fProfileFailure = std::current_exception();
        }
    });
}

void JPEGDecoder::AwaitProfile()
{
    if (fMakingProfile == nullptr)
        return;
    ConversionWorkers::Shared().Finish(fMakingProfile);
    fMakingProfile = nullptr;
    if (fProfileFailure != nullptr)
        std::rethrow_exception(fProfileFailure);
}

void JPEGDecoder::MakeBatches()
{
    size_t rowBytes = (size_t)fInfo.image_width * 4;
    // The other batches only take turns when there is a conversion to wait for.
    fBatches.resize(fMakingProfile != nullptr ? 1 + kConvertingBatches : 1);
    for (Batch& batch : fBatches) {
        batch.pixels.assign(kScanlineRows * rowBytes, 0);
        batch.rows.resize(kScanlineRows);
        for (uint32 row = 0; row < kScanlineRows; row++)
            batch.rows[row] = batch.pixels.data() + row * rowBytes;
    }
}

// CMYK rows without a profile that takes the inks.
void JPEGDecoder::ConvertInks(Batch& batch)
{
    if (fInfo.out_color_space != JCS_CMYK || (fProfile != nullptr && fProfile->Pixels() != ProfilePixels::kBGRA))
        return;
    // Adobe's files store the inks inverted: 255 is no ink.
    bool inverted = fInfo.saw_Adobe_marker;
    uint8* p = batch.pixels.data();
    for (size_t i = 0; i < (size_t)batch.count * fInfo.output_width; i++, p += 4) {
        uint32 c = inverted ? p[0] : 255 - p[0];
        uint32 m = inverted ? p[1] : 255 - p[1];
        uint32 y = inverted ? p[2] : 255 - p[2];
        uint32 k = inverted ? p[3] : 255 - p[3];
        p[0] = (uint8)((y * k + 127) / 255);
        p[1] = (uint8)((m * k + 127) / 255);
        p[2] = (uint8)((c * k + 127) / 255);
        p[3] = 255;
    }
}

status_t JPEGDecoder::WriteBatch(const Batch& batch)
{
    if (fWriteStatus == B_OK) {
        fWriteStatus =
            fOriented.WriteRows(batch.firstRow, batch.count, batch.pixels.data(), (size_t)fInfo.output_width * 4);
    }
    return fWriteStatus;
}

// The rows just decoded start converting, and libjpeg goes on into the next batch
// of the ring once its rows, converted meanwhile, are written. Without a profile
// the rows go out at once.
status_t JPEGDecoder::DeliverBatch(uint32 firstRow, uint32 count)
{
    AwaitProfile();
    Batch& batch = fBatches[fDecoding];
    batch.firstRow = firstRow;
    batch.count = count;
    ConvertInks(batch);
    if (fProfile == nullptr)
        return WriteBatch(batch);
    batch.conversion =
        fProfile->StartConvertingRows(batch.pixels.data(), fInfo.output_width, count, (size_t)fInfo.output_width * 4);
    fDecoding = (fDecoding + 1) % fBatches.size();
    return FlushBatch(fBatches[fDecoding]);
}

status_t JPEGDecoder::FlushBatch(Batch& batch)
{
    if (batch.conversion == nullptr)
        return fWriteStatus;
    ConversionWorkers::Shared().Finish(batch.conversion);
    batch.conversion = nullptr;
    return WriteBatch(batch);
}

// Writes the batches still converting, the oldest first.
status_t JPEGDecoder::FlushConversion()
{
    status_t status = fWriteStatus;
    for (size_t i = 1; i <= fBatches.size(); i++)
        status = FlushBatch(fBatches[(fDecoding + i) % fBatches.size()]);
    return status;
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
    status_t status = B_OK;
    while (status == B_OK && fInfo.output_scanline < fInfo.output_height) {
        uint32 first = fInfo.output_scanline;
        uint32 count = ReadScanlines(fBatches[fDecoding].rows.data());
        status = count == 0 ? (status_t)B_ILLEGAL_DATA : DeliverBatch(first, count);
        if (status == B_OK && stopWhenShort && fDataShort)
            status = B_ILLEGAL_DATA;
    }
    status_t written = FlushConversion();
    return written != B_OK ? written : status;
}

// After libjpeg gave up: the rows decoded before it did still go out.
status_t JPEGDecoder::Abandon()
{
    status_t written = FlushConversion();
    if (written == B_OK)
        written = fOriented.Finish();
    return written != B_OK ? written : FailureStatus();
}

// Every row once, top to bottom as stored; quarter turns are written at the end,
// with what there is of them when the data fails.
status_t JPEGDecoder::DecodeRows()
{
    if (setjmp(fError.jump))
        return Abandon();
    SetOutputSpace();
    jpeg_start_decompress(&fInfo);
    status_t status = fOriented.Begin();
    if (status == B_OK)
        status = OutputPass(true);
    if (status == B_OK)
        jpeg_finish_decompress(&fInfo);
    if (status == B_OK || status == B_ILLEGAL_DATA) {
        status_t written = fOriented.Finish();
        if (written != B_OK)
            return written;
    }
    return status;
}

status_t JPEGDecoder::DecodeScans()
{
    if (setjmp(fError.jump))
        return Abandon();
    SetOutputSpace();
    fInfo.buffered_image = TRUE;
    jpeg_start_decompress(&fInfo);
    status_t status = fOriented.Begin();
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

status_t JPEGDecoder::Decode()
{
    status_t status = ReadHeader();
    if (status != B_OK)
        return status;
    fOriented.SetOrientation(fSettings.applyOrientation ? ReadOrientation() : 1);
    ReadColorProfile();
    status = fOriented.Prepare(fInfo.image_width, fInfo.image_height, false, fLimits);
    if (status != B_OK)
        return status;
    MakeBatches();
    // A quarter turn shows nothing before the end: progressive files too decode once.
    if (fProgressive && !orientation_turns_quarter(fOriented.Orientation()))
        return DecodeScans();
    return DecodeRows();
}
