// JPEGDecoder: reads a JPEG file into the bitmap stream with libjpeg-turbo.
//
// Baseline files go out as libjpeg gives their rows. Progressive files are read in
// buffered-image mode and shown as their scans refine the picture: each output
// pass goes over the whole picture, at scans 1, 2, 4, 8 ... and once more when
// the data ends (an output pass costs a whole decode, so not every scan gets one).
// Grey, YCbCr, RGB, CMYK and YCCK files all become B_RGB32. The EXIF orientation
// is applied when asked: mirrored and upside-down pictures still stream, quarter
// turns are put together in memory and written once decoded. An embedded ICC
// profile (APP2 markers) converts the colours to sRGB when asked; a CMYK profile
// takes the inks themselves.
//
// Untrusted input: the sides are checked against the limits before libjpeg
// allocates its buffers, libjpeg's own memory is capped at the limit too, and a
// file with more than 100 scans is stopped. Data that ends early leaves the rows
// decoded so far and fails.
#pragma once

#include <stdio.h>

#include <jpeglib.h>
#include <setjmp.h>

#include <vector>

#include "BitmapStreamWriter.h"
#include "ColorProfile.h"
#include "PictureLimits.h"
#include "SourceReader.h"

class BMessage;
class BPositionIO;

class JPEGDecoder {
public:
    JPEGDecoder(BPositionIO* source, BPositionIO* destination, const BMessage* ioExtension,
                const translators::PictureLimits& limits, bool applyOrientation, bool convertProfiles = false);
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

    status_t ReadHeader();
    status_t DecodeRows();
    status_t DecodeScans();
    status_t DecodeTurned();
    status_t OutputPass(bool stopWhenShort);
    uint32 ReadScanlines(JSAMPROW* rows);
    status_t FailureStatus() const;
    void SetOutputSpace();
    status_t WriteScanlines(uint32 firstRow, uint32 count);
    void ConvertScanlines(uint32 count);
    int ReadOrientation() const;
    void ReadColorProfile();

    static void InitSource(j_decompress_ptr cinfo);
    static boolean FillInputBuffer(j_decompress_ptr cinfo);
    static void SkipInputData(j_decompress_ptr cinfo, long count);
    static void TermSource(j_decompress_ptr cinfo);
    static void ErrorExit(j_common_ptr cinfo);
    static void EmitMessage(j_common_ptr cinfo, int level);
    static void Progress(j_common_ptr cinfo);

    translators::SourceReader fReader;
    translators::BitmapStreamWriter fWriter;
    translators::PictureLimits fLimits;
    bool fApplyOrientation;
    bool fConvertProfiles;
    std::unique_ptr<translators::ColorProfile> fProfile;   // from the ICC profile, to sRGB
    int fOrientation;
    bool fCreated;
    bool fEndOfData;      // the data ran out; libjpeg was given an end marker
    bool fDataShort;      // libjpeg needed data that was not there
    bool fTooManyScans;
    bool fProgressive;
    jpeg_decompress_struct fInfo;
    ErrorManager fError;
    SourceManager fSource;
    ProgressMonitor fProgress;
    std::vector<uint8> fInput;
    std::vector<uint8> fScanlines;    // rows as libjpeg hands them out
    std::vector<uint8> fPicture;      // the turned picture (quarter turns only)
};
