// JPEGDecoder: reads a JPEG file into the bitmap stream with libjpeg-turbo.
//
// Baseline files go out as libjpeg gives their rows. Progressive files are read in
// buffered-image mode and shown as their scans refine the picture: each output
// pass goes over the whole picture, at scans 1, 2, 4, 8 ... and once more when
// the data ends (an output pass costs a whole decode, so not every scan gets one).
// Grey, YCbCr, RGB, CMYK and YCCK files all become B_RGB32. The EXIF orientation
// is applied when asked, through the OrientedRowWriter every reader uses. An
// embedded ICC profile (APP2 markers) converts the colours to sRGB when asked; a
// CMYK profile takes the inks themselves. Each batch of rows is converted on the
// conversion workers while libjpeg decodes the next ones into other buffers, and
// is written once converted, in order, so conversion costs the decoder little
// more than handing the batches over.
//
// Untrusted input: the sides are checked against the limits before libjpeg
// allocates its buffers, libjpeg's own memory is capped at the limit too, and a
// file with more than 100 scans is stopped. Data that ends early leaves the rows
// decoded so far and fails.
#pragma once

#include <stdio.h>

#include <jpeglib.h>
#include <setjmp.h>

#include <exception>
#include <vector>

#include "BitmapStreamWriter.h"
#include "ColorProfile.h"
#include "PictureLimits.h"
#include "PictureOrientation.h"
#include "SharedSettings.h"
#include "SourceReader.h"

class BMessage;
class BPositionIO;

class JPEGDecoder {
public:
    JPEGDecoder(BPositionIO* source, BPositionIO* destination, const BMessage* ioExtension,
                const translators::PictureLimits& limits, const translators::PictureReadSettings& settings);
    ~JPEGDecoder();

    status_t Decode();

private:
    struct ErrorManager {
        jpeg_error_mgr manager;
        jmp_buf jump;
    };
    struct SourceManager {
        jpeg_source_mgr manager;
        JPEGDecoder* decoder;
    };
    struct ProgressMonitor {
        jpeg_progress_mgr manager;
        JPEGDecoder* decoder;
    };

    // Rows as libjpeg hands them out, and their colour conversion while it runs.
    struct Batch {
        std::vector<uint8> pixels;
        std::vector<JSAMPROW> rows;
        uint32 firstRow = 0;
        uint32 count = 0;
        ConversionWorkers::Ticket conversion;
    };

    status_t ReadHeader();
    status_t DecodeRows();
    status_t DecodeScans();
    status_t Abandon();
    status_t OutputPass(bool stopWhenShort);
    uint32 ReadScanlines(JSAMPROW* rows);
    status_t FailureStatus() const;
    void SetOutputSpace();
    void MakeBatches();
    status_t DeliverBatch(uint32 firstRow, uint32 count);
    void ConvertInks(Batch& batch);
    status_t FlushBatch(Batch& batch);
    status_t FlushConversion();
    status_t WriteBatch(const Batch& batch);
    int ReadOrientation() const;
    void ReadColorProfile();
    void AwaitProfile();

    static void InitSource(j_decompress_ptr cinfo);
    static boolean FillInputBuffer(j_decompress_ptr cinfo);
    static void SkipInputData(j_decompress_ptr cinfo, long count);
    static void TermSource(j_decompress_ptr cinfo);
    static void ErrorExit(j_common_ptr cinfo);
    static void EmitMessage(j_common_ptr cinfo, int level);
    static void Progress(j_common_ptr cinfo);

    translators::SourceReader fReader;
    translators::BitmapStreamWriter fWriter;
    translators::OrientedRowWriter fOriented;
    translators::PictureLimits fLimits;
    translators::PictureReadSettings fSettings;
    // Made from the ICC profile on a worker while libjpeg starts decoding; fProfile
    // is only looked at once AwaitProfile has returned.
    std::vector<uint8> fICC;
    ConversionWorkers::Ticket fMakingProfile;
    std::exception_ptr fProfileFailure;
    std::unique_ptr<translators::ColorProfile> fProfile;  // to sRGB
    bool fCreated;
    bool fEndOfData;  // the data ran out; libjpeg was given an end marker
    bool fDataShort;  // libjpeg needed data that was not there
    bool fTooManyScans;
    bool fProgressive;
    jpeg_decompress_struct fInfo;
    ErrorManager fError;
    SourceManager fSource;
    ProgressMonitor fProgress;
    std::vector<uint8> fInput;
    // A ring: libjpeg decodes into fBatches[fDecoding] while the ones after it, the
    // oldest first, convert.
    std::vector<Batch> fBatches;
    size_t fDecoding;
    status_t fWriteStatus;  // of the first write that failed; nothing is written after it
};
