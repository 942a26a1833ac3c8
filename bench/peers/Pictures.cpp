/*
 * Builds the benchmark's input pictures in a folder and leaves alone those already there. A pixel
 * pattern is computed in memory as a bitmap stream, a 32-byte header followed by blue, green, red
 * and alpha bytes, and that one stream is handed to a translator for each format. A format's label
 * ties the tables together: it names the file and selects the translator and its settings.
 * Translated pictures and raw streams are written under a ".part" name and renamed at the end, so
 * an interrupted run does not leave half a picture under the final name. MakePictures runs the
 * steps in order and starts no new one after a failure.
 */
#include "Pictures.h"

#include <png.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "BitmapStream.h"
#include "BitsStream.h"
#include "DataIO.h"
#include "File.h"
#include "GraphicsDefs.h"
#include "Message.h"
#include "TranslatorFormats.h"
#include "TranslatorRoster.h"
#include "VistrelJobs.h"

const std::vector<PictureSize> kPictureSizes = {{"24mp", 6000, 4000}, {"6mp", 3000, 2000}};
// The label, not the dimensions, goes into the file name, so a label used in both lists must have
// the same dimensions in both. The second visit to 6mp and 24mp then finds its files made.
const std::vector<PictureSize> kLoadPathSizes = {{"1mp", 1250, 800}, {"6mp", 3000, 2000}, {"24mp", 6000, 4000}};

// Each label needs an entry of the same name in kWriters; without one WriteWith returns false and
// MakePictures fails.
const std::vector<PictureFormat> kPictureFormats = {
    {"jpeg", "jpg"}, {"jpeg-progressive", "jpg"},
    {"png", "png"},  {"png-interlaced", "png"},
    {"gif", "gif"},  {"webp", "webp"},
    {"tiff", "tif"}, {"bmp", "bmp"},
};

const unsigned char kMarkerColor[3] = {200, 40, 160};

namespace {

// Ties a label to the translator's name, the output type to ask for and the function that fills in
// the settings.
struct Writer {
    const char* format;
    const char* translator;
    uint32 type;
    void (*settings)(BMessage*);
};

void JpegBaseline(BMessage* m)
{
    m->AddInt32("quality", 90);
    m->AddBool("progressive", false);
    m->AddInt32("subsampling", 2);  // 4:2:0
}
void JpegProgressive(BMessage* m)
{
    JpegBaseline(m);
    // Replaces rather than adds: JpegBaseline has already stored the field, and a second AddBool
    // would append another value behind the false one.
    m->ReplaceBool("progressive", true);
}
void PngPlain(BMessage* m)
{
    m->AddInt32("compression", 6);
    m->AddBool("interlace", false);
}
void PngInterlaced(BMessage* m)
{
    PngPlain(m);
    m->ReplaceBool("interlace", true);
}
void GifSystemPalette(BMessage* m)
{
    m->AddInt32("palette", 1);
    m->AddBool("dither", false);
    m->AddBool("interlace", false);
}
void WebpLossy(BMessage* m)
{
    m->AddBool("lossless", false);
    m->AddInt32("quality", 90);
}
void TiffLzw(BMessage* m)
{
    m->AddInt32("compression", 5);
}
// WriteWith calls the settings function without a null check, so formats with nothing to set need
// this empty one.
void Defaults(BMessage*) {}

// "ppm" is not in kPictureFormats; MakeSize asks for it by name.
const Writer kWriters[] = {
    {"jpeg", "JPEG images", 'JPEG', JpegBaseline},   {"jpeg-progressive", "JPEG images", 'JPEG', JpegProgressive},
    {"png", "PNG images", 'PNG ', PngPlain},         {"png-interlaced", "PNG images", 'PNG ', PngInterlaced},
    {"gif", "GIF images", 'GIF ', GifSystemPalette}, {"webp", "WebP images", 'WEBP', WebpLossy},
    {"tiff", "TIFF images", 'TIFF', TiffLzw},        {"bmp", "BMP images", 'BMP ', Defaults},
    {"ppm", "PNM images", 'PPM ', Defaults},
};

const Writer* WriterFor(const char* format)
{
    for (const Writer& writer : kWriters) {
        if (strcmp(writer.format, format) == 0)
            return &writer;
    }
    return nullptr;
}

// An empty file counts as missing and is made again.
bool Exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && info.st_size > 0;
}

std::vector<uint8> StreamHeader(int width, int height)
{
    uint32 rowBytes = (uint32)width * 4;
    // BRect edges are inclusive, hence the minus one: 6000 x 4000 gives a right edge of 5999, rows
    // of 24,000 bytes and 96,000,000 bytes of pixels.
    return test::BitsHeaderBytes(B_TRANSLATOR_BITMAP, BRect(0, 0, width - 1, height - 1), rowBytes, B_RGB32,
                                 rowBytes * (uint32)height);
}

// A photograph's worth of detail: smooth gradients, a few hard shapes and grain.
std::vector<uint8> PhotoStream(int width, int height)
{
    std::vector<uint8> stream = StreamHeader(width, height);
    stream.resize(32 + (size_t)width * 4 * height);
    // The fixed seed and the wrapping 32-bit arithmetic give the same grain on every run.
    uint32 noise = 12345;
    uint8* p = stream.data() + 32;
    // Blocks an eighth of the picture on each side; at least 1, so that a picture under 8 pixels
    // does not divide by zero.
    int discWidth = std::max(1, width / 8), discHeight = std::max(1, height / 8);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++, p += 4) {
            noise = noise * 1103515245 + 12345;
            // Four bits of the noise, 0 to 15, become a grain of -8 to 7.
            int grain = (int)((noise >> 16) & 15) - 8;
            // At 6000 x 4000 a block is 750 x 500, so pixel (1500, 500) is in column 2, row 1; the
            // sum 3 divides by three and the block is lit.
            bool disc = ((x / discWidth) + (y / discHeight)) % 3 == 0;
            int r = (int)((int64)x * 255 / width) + grain, g = (int)((int64)y * 255 / height) + grain;
            int b = disc ? 200 + grain : (x + y) % 256;
            // Grain can push a gradient out of range: at the left edge red may be -8, which the
            // cast alone would turn into 248.
            p[0] = (uint8)std::clamp(b, 0, 255);
            p[1] = (uint8)std::clamp(g, 0, 255);
            p[2] = (uint8)std::clamp(r, 0, 255);
            p[3] = 255;
        }
    }
    return stream;
}

// Takes the colour as red, green, blue and stores it reversed, as the stream wants it.
std::vector<uint8> FlatStream(int width, int height, const unsigned char rgb[3])
{
    std::vector<uint8> stream = StreamHeader(width, height);
    stream.resize(32 + (size_t)width * 4 * height);
    for (size_t i = 32; i < stream.size(); i += 4) {
        stream[i] = rgb[2];
        stream[i + 1] = rgb[1];
        stream[i + 2] = rgb[0];
        stream[i + 3] = 255;
    }
    return stream;
}

bool WriteBytes(const std::vector<uint8>& bytes, const std::string& path)
{
    std::string partial = path + ".part";
    FILE* file = fopen(partial.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first in the condition so that the file is closed even after a short write; its
    // result counts because buffered data may only reach the disk there.
    ok = fclose(file) == 0 && ok;
    return ok && rename(partial.c_str(), path.c_str()) == 0;
}

bool WriteWith(const char* format, const std::vector<uint8>& stream, const std::string& path)
{
    const Writer* writer = WriterFor(format);
    // An unknown label and a translator that is not installed both end as id 0, so one test covers
    // them.
    translator_id id = writer != nullptr ? TranslatorNamed(writer->translator) : 0;
    if (id == 0)
        return false;
    BMemoryIO source(stream.data(), stream.size());
    BMessage settings;
    writer->settings(&settings);
    std::string partial = path + ".part";
    BFile file(partial.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
    if (file.InitCheck() != B_OK || Roster()->Translate(id, &source, &settings, &file, writer->type) != B_OK)
        return false;
    // Closes the file before it gets its final name.
    file.Unset();
    bool ok = rename(partial.c_str(), path.c_str()) == 0;
    printf("  made %s\n", path.c_str());
    fflush(stdout);
    return ok;
}

// The system palette as a 256 x 1 PPM.
bool WritePalette(const std::string& path)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    fprintf(file, "P6\n256 1\n255\n");
    const color_map* map = system_colors();
    for (int i = 0; i < 256; i++) {
        const rgb_color& c = map->color_list[i];
        fputc(c.red, file);
        fputc(c.green, file);
        fputc(c.blue, file);
    }
    return fclose(file) == 0;
}

bool MakeSize(const std::string& folder, const PictureSize& size)
{
    std::vector<std::string> missing;
    // The PPM and the raw stream are made as a pair from the same pixels; if either is missing,
    // both are written again.
    bool ppmMissing = !Exists(PpmPath(folder, size)) || !Exists(BitsPath(folder, size));
    for (const PictureFormat& format : kPictureFormats) {
        if (!Exists(PicturePath(folder, size, format)))
            missing.push_back(format.label);
    }
    // Decided before any pixels are computed, so a complete folder costs only a few stat calls.
    if (missing.empty() && !ppmMissing)
        return true;
    std::vector<uint8> stream = PhotoStream(size.width, size.height);
    bool ok =
        !ppmMissing || (WriteWith("ppm", stream, PpmPath(folder, size)) && WriteBytes(stream, BitsPath(folder, size)));
    for (const PictureFormat& format : kPictureFormats) {
        if (std::find(missing.begin(), missing.end(), format.label) != missing.end())
            ok = ok && WriteWith(format.label, stream, PicturePath(folder, size, format));
    }
    return ok;
}

}  // namespace

std::string PicturePath(const std::string& folder, const PictureSize& size, const PictureFormat& format)
{
    // For example "photo-24mp-jpeg-progressive.jpg"; the format label keeps apart the two kinds of
    // JPEG and PNG that share an extension.
    return folder + "/photo-" + size.label + "-" + format.label + "." + format.extension;
}

std::string PpmPath(const std::string& folder, const PictureSize& size)
{
    return folder + "/photo-" + size.label + ".ppm";
}

std::string BitsPath(const std::string& folder, const PictureSize& size)
{
    return folder + "/photo-" + size.label + ".bits";
}

std::string PalettePath(const std::string& folder)
{
    return folder + "/system-palette.ppm";
}
std::string MarkerPath(const std::string& folder)
{
    return folder + "/startup-640x480.jpg";
}
std::string HugePath(const std::string& folder)
{
    return folder + "/photo-225mp-jpeg.jpg";
}

std::string InterlacedBombPath(const std::string& folder)
{
    return folder + "/bomb-interlaced-16383.png";
}

namespace {

void AppendPng(png_structp png, png_bytep data, size_t length)
{
    std::vector<uint8_t>* bytes = (std::vector<uint8_t>*)png_get_io_ptr(png);
    bytes->insert(bytes->end(), data, data + length);
}

void FlushNothing(png_structp) {}

// libpng writes the first pass and half the second of a transparent picture; the
// data so far is flushed and the file ends there, as a cut-short download would.
bool WriteInterlacedBomb(const std::string& path)
{
    std::vector<uint8_t> bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, so a failure in any later png call also ends in
    // this cleanup.
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &bytes, AppendPng, FlushNothing);
    png_set_IHDR(png, info, kBombSide, kBombSide, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_ADAM7,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    // With this set, libpng picks the pixels of each pass itself and expects full rows, the whole
    // height once per pass.
    png_set_interlace_handling(png);
    std::vector<uint8_t> row((size_t)kBombSide * 4, 0);
    // 16383 + 8191 = 24,574 rows: the first pass whole, then half of the second. The same zeroed
    // row serves for all of them.
    for (int i = 0; i < kBombSide + kBombSide / 2; i++)
        png_write_row(png, row.data());
    // Pushes out what the compressor still holds; without it those rows would be missing from
    // `bytes`.
    png_write_flush(png);
    png_destroy_write_struct(&png, &info);
    // Added by hand because png_write_end is not called for a picture whose rows are incomplete.
    const uint8_t kEnd[] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    bytes.insert(bytes.end(), kEnd, kEnd + sizeof(kEnd));
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return fclose(file) == 0 && ok;
}

}  // namespace

bool MakePictures(const std::string& folder)
{
    mkdir(folder.c_str(), 0755);
    bool ok = true;
    for (const PictureSize& size : kPictureSizes)
        ok = ok && MakeSize(folder, size);
    for (const PictureSize& size : kLoadPathSizes)
        ok = ok && MakeSize(folder, size);
    if (ok && !Exists(PalettePath(folder)))
        ok = WritePalette(PalettePath(folder));
    if (ok && !Exists(MarkerPath(folder)))
        ok = WriteWith("jpeg", FlatStream(kMarkerWidth, kMarkerHeight, kMarkerColor), MarkerPath(folder));
    if (ok && !Exists(HugePath(folder)))
        ok = WriteWith("jpeg", PhotoStream(kHugeWidth, kHugeHeight), HugePath(folder));
    if (ok && !Exists(InterlacedBombPath(folder)))
        ok = WriteInterlacedBomb(InterlacedBombPath(folder));
    return ok;
}
