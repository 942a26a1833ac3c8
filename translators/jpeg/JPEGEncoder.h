// JPEGEncoder: writes a bitmap stream of any colour space as a JPEG file with
// libjpeg-turbo. Grey pictures (B_GRAY8, B_GRAY1) become grey JPEG files, all
// others YCbCr with the chosen chroma subsampling; transparency is dropped. A
// comment is stored as a COM marker.
#pragma once

#include <stdio.h>

#include <jpeglib.h>
#include <setjmp.h>

#include <vector>

#include "BitmapStreamReader.h"

class BPositionIO;

// B_OK when JPEG holds a width x height picture: libjpeg takes sides up to 65500.
status_t jpeg_picture_fits(uint32 width, uint32 height);

struct JPEGEncoderSettings {
    int quality = 90;
    bool progressive = false;
    int subsampling = 2;  // a ChromaSubsampling
    const char* comment = nullptr;
};

class JPEGEncoder {
public:
    JPEGEncoder(BPositionIO* source, BPositionIO* destination, const JPEGEncoderSettings& settings);
    ~JPEGEncoder();

    status_t Encode();

private:
    struct ErrorManager {
        jpeg_error_mgr manager;
        jmp_buf jump;
    };
    struct DestinationManager {
        jpeg_destination_mgr manager;
        JPEGEncoder* encoder;
    };

    status_t Compress();
    status_t NextRow();
    void SetSubsampling();

    static void InitDestination(j_compress_ptr cinfo);
    static boolean EmptyOutputBuffer(j_compress_ptr cinfo);
    static void TermDestination(j_compress_ptr cinfo);
    static void ErrorExit(j_common_ptr cinfo);
    static void OutputMessage(j_common_ptr cinfo);

    translators::BitmapStreamReader fReader;
    BPositionIO* fDestination;
    JPEGEncoderSettings fSettings;
    bool fGray;
    bool fCreated;
    status_t fStatus;  // of the reads and writes, which libjpeg cannot carry
    jpeg_compress_struct fInfo;
    ErrorManager fError;
    DestinationManager fOutput;
    std::vector<uint8> fBuffer;
    std::vector<uint8> fRaw;
    std::vector<uint8> fRow;
};
