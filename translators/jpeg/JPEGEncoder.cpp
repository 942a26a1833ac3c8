/*
 * Compresses a bitmap stream to JPEG one row at a time. Encode reads the header, refuses sides
 * libjpeg cannot take, sizes the row buffers and hands over to Compress, which pulls each row
 * through NextRow and pushes it into libjpeg. The compressed bytes collect in fBuffer and reach
 * the destination through the destination callbacks. Errors raised by libjpeg and failed writes
 * both leave through ErrorExit, a jump back into Compress, with the status of a failed write kept
 * in fStatus.
 */
#include "JPEGEncoder.h"

#include <cstring>

#include "DataIO.h"
#include "JPEGTranslator.h"
#include "RowConversion.h"

using namespace translators;

namespace {

const size_t kOutputBufferSize = 64 * 1024;
// A COM marker holds at most this much.
const size_t kMaxCommentLength = 65533;

}  // namespace

JPEGEncoder::JPEGEncoder(BPositionIO* source, BPositionIO* destination, const JPEGEncoderSettings& settings)
    : fReader(source),
      fDestination(destination),
      fSettings(settings),
      fGray(false),
      fCreated(false),
      fStatus(B_OK),
      fBuffer(kOutputBufferSize)
{
    memset(&fInfo, 0, sizeof(fInfo));
    memset(&fError, 0, sizeof(fError));
    memset(&fOutput, 0, sizeof(fOutput));
}

JPEGEncoder::~JPEGEncoder()
{
    // Set only after jpeg_create_compress returns, so a picture refused in Encode leaves nothing
    // to destroy.
    if (fCreated)
        jpeg_destroy_compress(&fInfo);
}

void JPEGEncoder::InitDestination(j_compress_ptr cinfo)
{
    DestinationManager* output = (DestinationManager*)cinfo->dest;
    output->manager.next_output_byte = output->encoder->fBuffer.data();
    output->manager.free_in_buffer = output->encoder->fBuffer.size();
}

boolean JPEGEncoder::EmptyOutputBuffer(j_compress_ptr cinfo)
{
    DestinationManager* output = (DestinationManager*)cinfo->dest;
    JPEGEncoder* encoder = output->encoder;
    // libjpeg calls this when the buffer is full and expects all of it to go out, so
    // free_in_buffer is not consulted.
    ssize_t written = encoder->fDestination->Write(encoder->fBuffer.data(), encoder->fBuffer.size());
    if (written != (ssize_t)encoder->fBuffer.size()) {
        encoder->fStatus = written < 0 ? (status_t)written : B_IO_ERROR;
        ErrorExit((j_common_ptr)cinfo);
    }
    InitDestination(cinfo);
    return TRUE;
}

void JPEGEncoder::TermDestination(j_compress_ptr cinfo)
{
    DestinationManager* output = (DestinationManager*)cinfo->dest;
    JPEGEncoder* encoder = output->encoder;
    // Only the filled part is left to write: with 60000 of the 65536 bytes still free, 5536 go
    // out.
    size_t length = encoder->fBuffer.size() - output->manager.free_in_buffer;
    if (length == 0)
        return;
    ssize_t written = encoder->fDestination->Write(encoder->fBuffer.data(), length);
    if (written != (ssize_t)length) {
        encoder->fStatus = written < 0 ? (status_t)written : B_IO_ERROR;
        ErrorExit((j_common_ptr)cinfo);
    }
}

void JPEGEncoder::ErrorExit(j_common_ptr cinfo)
{
    // libjpeg requires that error_exit does not return. The jump needs the frame that called
    // setjmp, so it is valid only while Compress runs.
    longjmp(((ErrorManager*)cinfo->err)->jump, 1);
}

void JPEGEncoder::OutputMessage(j_common_ptr) {}

void JPEGEncoder::SetSubsampling()
{
    if (fGray)
        return;
    int h = 2, v = 2;
    switch (fSettings.subsampling) {
        case kSubsampling444:
            h = 1;
            v = 1;
            break;
        case kSubsampling422:
            h = 2;
            v = 1;
            break;
        default:
            break;
    }
    // Chroma resolution is relative to the largest factors: 2x1 here against 1x1 below halves
    // chroma across only, 2x2 halves it both ways.
    fInfo.comp_info[0].h_samp_factor = h;
    fInfo.comp_info[0].v_samp_factor = v;
    for (int i = 1; i < fInfo.num_components; i++) {
        fInfo.comp_info[i].h_samp_factor = 1;
        fInfo.comp_info[i].v_samp_factor = 1;
    }
}

// Fills fRow with the next row as libjpeg takes it: grey bytes or BGRX.
status_t JPEGEncoder::NextRow()
{
    if (!fGray)
        return fReader.ReadRowBGRA(fRow.data());
    if (fReader.Space() == B_GRAY8) {
        status_t status = fReader.ReadRow(fRaw.data());
        if (status == B_OK)
            memcpy(fRow.data(), fRaw.data(), fReader.Width());
        return status;
    }
    status_t status = fReader.ReadRowBGRA(fRaw.data());
    if (status != B_OK)
        return status;
    // The first of each four bytes, blue, serves as the grey value, since a grey pixel has its
    // three colours equal.
    for (uint32 x = 0; x < fReader.Width(); x++)
        fRow[x] = fRaw[x * 4];
    return B_OK;
}

status_t JPEGEncoder::Compress()
{
    // A second return here comes from ErrorExit. If no write failed, the error was libjpeg's own
    // and becomes B_ERROR.
    if (setjmp(fError.jump))
        return fStatus != B_OK ? fStatus : B_ERROR;
    fInfo.err = jpeg_std_error(&fError.manager);
    fError.manager.error_exit = ErrorExit;
    fError.manager.output_message = OutputMessage;
    jpeg_create_compress(&fInfo);
    fCreated = true;
    fOutput.encoder = this;
    fOutput.manager.init_destination = InitDestination;
    fOutput.manager.empty_output_buffer = EmptyOutputBuffer;
    fOutput.manager.term_destination = TermDestination;
    fInfo.dest = &fOutput.manager;

    fInfo.image_width = fReader.Width();
    fInfo.image_height = fReader.Height();
    fInfo.input_components = fGray ? 1 : 4;
    fInfo.in_color_space = fGray ? JCS_GRAYSCALE : JCS_EXT_BGRX;
    jpeg_set_defaults(&fInfo);
    jpeg_set_quality(&fInfo, fSettings.quality, TRUE);
    // Has to follow jpeg_set_defaults, which sets the sampling factors itself, and precede
    // jpeg_start_compress, which lays out the compression from them.
    SetSubsampling();
    if (fSettings.progressive)
        jpeg_simple_progression(&fInfo);
    jpeg_start_compress(&fInfo, TRUE);
    // libjpeg accepts extra markers only between jpeg_start_compress and the first scanline.
    // Longer text is cut to kMaxCommentLength.
    if (fSettings.comment != nullptr) {
        size_t length = min_c(strlen(fSettings.comment), kMaxCommentLength);
        jpeg_write_marker(&fInfo, JPEG_COM, (const JOCTET*)fSettings.comment, (unsigned int)length);
    }
    while (fInfo.next_scanline < fInfo.image_height) {
        // A failed read returns without jpeg_finish_compress, so whatever is still in fBuffer is
        // not written and the file stays incomplete.
        status_t status = NextRow();
        if (status != B_OK)
            return status;
        JSAMPROW row = fRow.data();
        jpeg_write_scanlines(&fInfo, &row, 1);
    }
    jpeg_finish_compress(&fInfo);
    return fStatus;
}

status_t jpeg_picture_fits(uint32 width, uint32 height)
{
    if (width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION)
        return B_NOT_SUPPORTED;
    return B_OK;
}

status_t JPEGEncoder::Encode()
{
    status_t status = fReader.ReadHeader();
    if (status == B_OK)
        status = jpeg_picture_fits(fReader.Width(), fReader.Height());
    if (status != B_OK)
        return status;
    fGray = fReader.Space() == B_GRAY8 || fReader.Space() == B_GRAY1;
    // Holds either a stored row or a BGRA one, whichever is longer: a B_GRAY1 row 10 pixels wide
    // needs 40 bytes once expanded.
    fRaw.resize(max_c<size_t>(fReader.RowBytes(), (size_t)fReader.Width() * 4));
    fRow.resize((size_t)fReader.Width() * 4);
    return Compress();
}
