/*
 * Holds the jobs that are timed from inside their own process: decoding, loading, encoding and the
 * bare codec floors they are compared with. Each job does its preparation first, starts the clock,
 * works, and passes the outcome to Report, which prints the seconds and gives the exit status.
 * Translator jobs go through the one shared Roster, loaded ahead of the clock. Status 1 means the
 * work failed; 2 means there is no floor or encoder for the request.
 */
#include "VistrelJobs.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Bitmap.h"
#include "BitmapStream.h"
#include "CodecFloors.h"
#include "DataIO.h"
#include "Dither.h"
#include "File.h"
#include "Message.h"
#include "ProgressiveBitmapStream.h"

#include <png.h>
#include <setjmp.h>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Prints nothing on failure, so a failed job leaves no number that could be taken for a time.
int Report(bool ok, double seconds)
{
    if (!ok)
        return 1;
    printf("%.6f\n", seconds);
    return 0;
}

// Gives the whole file or an empty vector; FloorFor finds no codec for an empty one, and FloorJob
// returns 2.
std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return bytes;
    fseek(file, 0, SEEK_END);
    bytes.resize((size_t)ftell(file));
    fseek(file, 0, SEEK_SET);
    if (fread(bytes.data(), 1, bytes.size(), file) != bytes.size())
        bytes.clear();
    fclose(file);
    return bytes;
}

bool IsInterlacedPng(const std::vector<uint8_t>& file)
{
    // The IHDR chunk follows the 8-byte signature; its interlace byte is the 13th.
    return file.size() > 28 && file[0] == 0x89 && file[1] == 'P' && file[28] == 1;
}

void ReadPngMemory(png_structp png, png_bytep data, size_t length)
{
    auto* reader = (std::pair<const std::vector<uint8_t>*, size_t>*)png_get_io_ptr(png);
    if (reader->second + length > reader->first->size())
        png_error(png, "end");
    memcpy(data, reader->first->data() + reader->second, length);
    reader->second += length;
}

// An interlaced PNG cannot drop its rows: each pass adds pixels to rows of the
// passes before. Its floor is libpng decoding every pass into one picture whose pages
// were touched before.
std::vector<uint8_t> gInterlacedPicture;

// Needs PrepareInterlacedFloor to have been called for the same file, since the rows are written
// straight into gInterlacedPicture.
bool interlaced_png_floor(const std::vector<uint8_t>& file)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::pair<const std::vector<uint8_t>*, size_t> reader(&file, 0);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &reader, ReadPngMemory);
    png_read_info(png, info);
    // Together these turn palette, grey, 16-bit and plain RGB pictures into four 8-bit channels,
    // blue first; the filler applies only where there is no alpha. The buffer's four bytes per
    // pixel rely on that.
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    // Must be set before png_read_update_info. Each pass then covers the full height, and libpng
    // merges its pixels into the row already there, so rows must keep their contents between
    // passes.
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    size_t rowBytes = png_get_rowbytes(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    for (int pass = 0; pass < passes; pass++) {
        for (png_uint_32 y = 0; y < height; y++)
            png_read_row(png, gInterlacedPicture.data() + y * rowBytes, nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// The interlaced floor's picture, made and touched before the clock starts.
void PrepareInterlacedFloor(const std::vector<uint8_t>& file)
{
    // PNG stores sizes with the high byte first: 0, 0, 23, 112 is 23 * 256 + 112 = 6000.
    uint32_t width = (uint32_t)file[16] << 24 | file[17] << 16 | file[18] << 8 | file[19];
    uint32_t height = (uint32_t)file[20] << 24 | file[21] << 16 | file[22] << 8 | file[23];
    // Filling the buffer makes the system supply its pages now and not during the timed decode.
    // The cast keeps the product out of 32 bits, where 32768 x 32768 x 4 would wrap to 0.
    gInterlacedPicture.assign((size_t)width * height * 4, 1);
}

codec_floor FloorFor(const std::vector<uint8_t>& file)
{
    // Must come before the plain PNG test, which an interlaced file would pass as well.
    if (IsInterlacedPng(file))
        return interlaced_png_floor;
    // The furthest look is the WebP one, four bytes from offset 8, so 12 bytes are enough for all
    // tests below.
    if (file.size() < 12)
        return nullptr;
    if (file[0] == 0xFF && file[1] == 0xD8)
        return jpeg_floor;
    if (file[0] == 0x89 && file[1] == 'P')
        return png_floor;
    if (memcmp(file.data(), "GIF8", 4) == 0)
        return gif_floor;
    if (memcmp(file.data(), "II*", 3) == 0 || memcmp(file.data(), "MM", 2) == 0)
        return tiff_floor;
    if (memcmp(file.data(), "RIFF", 4) == 0 && memcmp(file.data() + 8, "WEBP", 4) == 0)
        return webp_floor;
    return nullptr;
}

// Identifies the file first and hands that answer to Translate, so the roster need not search
// again. The destination may be a bitmap stream or plain memory.
bool TranslateInto(const std::string& path, BPositionIO* destination)
{
    BFile source(path.c_str(), B_READ_ONLY);
    translator_info info;
    return source.InitCheck() == B_OK
           && Roster()->Identify(&source, nullptr, &info, 0, nullptr, B_TRANSLATOR_BITMAP) == B_OK
           && Roster()->Translate(&source, &info, nullptr, destination, B_TRANSLATOR_BITMAP) == B_OK;
}

struct EncoderSettings {
    const char* format;
    const char* translator;
    uint32 type;
    void (*fill)(BMessage*);
};

// The values equal those Pictures.cpp uses for the same labels. "gif" has no entry, so EncodeJob
// answers 2 for it.
const EncoderSettings kEncoders[] = {
    {"jpeg", "JPEG images", 'JPEG',
     [](BMessage* m) {
         m->AddInt32("quality", 90);
         m->AddBool("progressive", false);
         m->AddInt32("subsampling", 2);
     }},
    {"png", "PNG images", 'PNG ',
     [](BMessage* m) {
         m->AddInt32("compression", 6);
         m->AddBool("interlace", false);
     }},
    {"webp", "WebP images", 'WEBP',
     [](BMessage* m) {
         m->AddBool("lossless", false);
         m->AddInt32("quality", 90);
     }},
    {"tiff", "TIFF images", 'TIFF', [](BMessage* m) { m->AddInt32("compression", 5); }},
    {"bmp", "BMP images", 'BMP ', [](BMessage*) {}},
};

}  // namespace

// The lambda runs on the first call only. Timed jobs call this before reading the clock, or the
// loading of translators would be counted.
BTranslatorRoster* Roster()
{
    static BTranslatorRoster* shared = [] {
        BTranslatorRoster* roster = BTranslatorRoster::Default();
        translator_id* ids = nullptr;
        int32 count = 0;
        roster->GetAllTranslators(&ids, &count);  // loads them before any timing
        delete[] ids;
        return roster;
    }();
    return shared;
}

// Returns 0 when no name matches, which callers treat as missing; with duplicate names the last
// one wins.
translator_id TranslatorNamed(const char* name)
{
    translator_id* ids = nullptr;
    int32 count = 0;
    translator_id found = 0;
    Roster()->GetAllTranslators(&ids, &count);
    for (int32 i = 0; i < count; i++) {
        const char* translatorName = nullptr;
        if (Roster()->GetTranslatorInfo(ids[i], &translatorName, nullptr, nullptr) == B_OK
            && strcmp(translatorName, name) == 0)
            found = ids[i];
    }
    delete[] ids;
    return found;
}

int DecodeJob(const std::string& path)
{
    Roster();
    auto start = Clock::now();
    BBitmapStream stream;
    BBitmap* bitmap = nullptr;
    // A detached bitmap belongs to the caller, hence the delete below, which is outside the
    // measured time.
    bool ok = TranslateInto(path, &stream) && stream.DetachBitmap(&bitmap) == B_OK;
    double seconds = SecondsSince(start);
    delete bitmap;
    return Report(ok, seconds);
}

int FloorJob(const std::string& path)
{
    std::vector<uint8_t> file = ReadFile(path);
    codec_floor floor = FloorFor(file);
    if (floor == nullptr)
        return 2;
    // Only this floor needs a picture prepared; like reading the file, that stays outside the
    // clock.
    if (floor == interlaced_png_floor)
        PrepareInterlacedFloor(file);
    auto start = Clock::now();
    bool ok = floor(file);
    return Report(ok, SecondsSince(start));
}

int LoadJob(const std::string& path, const std::string& dithering)
{
    Roster();
    // "stream" sets both flags, so any dithering happens inside the measured load; "whole" dithers
    // the finished picture afterwards.
    bool streamDither = dithering == "stream";
    auto start = Clock::now();
    ProgressiveBitmapStream* stream = new ProgressiveBitmapStream(nullptr, nullptr, streamDither, streamDither);
    bool ok = TranslateInto(path, stream) && stream->Bitmap() != nullptr;
    double seconds = SecondsSince(start);
    if (ok && dithering == "whole") {
        BBitmap* picture = stream->Bitmap();
        auto ditherStart = Clock::now();
        BBitmap dithered(picture->Bounds(), B_CMAP8);
        DitherBitmap(picture, &dithered);
        // Replaces the load time: for "whole" the job reports only the making of the 8-bit bitmap
        // and its dithering.
        seconds = SecondsSince(ditherStart);
    }
    delete stream;
    return Report(ok, seconds);
}

int ShownJob(const std::string& path)
{
    Roster();
    auto start = Clock::now();
    ProgressiveBitmapStream* stream = new ProgressiveBitmapStream(nullptr, nullptr, false, false);
    // The result is ignored on purpose of the measurement: a cut-short picture may fail to
    // translate and still count, as long as the stream has a bitmap.
    TranslateInto(path, stream);
    bool ok = stream->Bitmap() != nullptr;
    double seconds = SecondsSince(start);
    delete stream;
    return Report(ok, seconds);
}

int EncodeJob(const std::string& sourcePath, const std::string& format, const std::string& outPath)
{
    const EncoderSettings* encoder = nullptr;
    for (const EncoderSettings& candidate : kEncoders) {
        if (format == candidate.format)
            encoder = &candidate;
    }
    translator_id id = encoder != nullptr ? TranslatorNamed(encoder->translator) : 0;
    if (id == 0)
        return 2;
    BMallocIO bits;
    // Memory grows in steps of 16 MiB, so a 24 Mpx stream of 96,000,032 bytes fits in six blocks
    // and is not regrown in tiny steps.
    bits.SetBlockSize(16 << 20);
    if (!TranslateInto(sourcePath, &bits))
        return 1;
    // Writing moved the position; the encoder has to start at the stream's header.
    bits.Seek(0, SEEK_SET);
    BMessage settings;
    encoder->fill(&settings);
    auto start = Clock::now();
    BFile file(outPath.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
    bool ok = file.InitCheck() == B_OK && Roster()->Translate(id, &bits, &settings, &file, encoder->type) == B_OK;
    // Closing the file is part of the measured time.
    file.Unset();
    return Report(ok, SecondsSince(start));
}
