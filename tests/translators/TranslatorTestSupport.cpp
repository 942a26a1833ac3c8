/*
 * Builds bitmap streams from plain RGBA pictures, runs them through the translators and turns the
 * results back into pictures that can be compared. One shared roster serves encoding and decoding,
 * and it is created only after the configuration home has been pointed at a private folder.
 * Packing and unpacking of pixels are written out here by hand, so the expected values do not come
 * from the translators under test. A typical round trip goes from write_bits_stream through
 * encode_with and decode to same_pictures, with expected_in supplying what the colour space itself
 * can hold. PNG references are read with libpng directly for the same independence.
 */
#include "TranslatorTestSupport.h"

#include <dirent.h>
#include <png.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <mutex>

#include "BitmapStream.h"
#include "Bitmap.h"
#include "ByteOrder.h"
#include "TranslatorFormats.h"
#include "TranslatorRoster.h"

namespace test {

std::string testdata_path(const std::string& relative)
{
    return std::string(VISTREL_SOURCE_DIR) + "/tests/testdata/" + relative;
}

// Matches names strictly longer than the suffix, so a file called just ".png" is left out for the
// suffix ".png". A folder that cannot be opened gives an empty list, the same as one without
// matches.
std::vector<std::string> files_in(const std::string& folder, const std::string& suffix)
{
    std::vector<std::string> files;
    DIR* dir = opendir(folder.c_str());
    if (dir == NULL)
        return files;
    while (struct dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            files.push_back(folder + "/" + name);
    }
    closedir(dir);
    // readdir promises no order; sorting makes the test sequence repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

std::string leaf_of(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The process's own folder, also its configuration home.
static const std::string& private_folder()
{
    // The static initialiser runs once, so every caller sees the same folder and the environment
    // is changed a single time. If mkdtemp fails, the folder falls back to /tmp itself.
    static std::string folder = [] {
        char pattern[] = "/tmp/vistrel-translator-test-XXXXXX";
        const char* made = mkdtemp(pattern);
        std::string path = made != NULL ? made : "/tmp";
        setenv("XDG_CONFIG_HOME", path.c_str(), 1);
        return path;
    }();
    return folder;
}

std::string settings_folder()
{
    return private_folder() + "/vistrel/translators";
}

std::string scratch_path(const std::string& name)
{
    return private_folder() + "/" + name;
}

BTranslatorRoster* roster()
{
    static BTranslatorRoster* shared = [] {
        // Called for its side effect: it sets XDG_CONFIG_HOME before the translators are loaded,
        // so that settings are kept out of the user's own configuration. Moving it below
        // AddTranslators would lose that guarantee.
        settings_folder();
        BTranslatorRoster* r = new BTranslatorRoster;
        r->AddTranslators((std::string(VISTREL_BUILD_DIR) + "/translators").c_str());
        return r;
    }();
    return shared;
}

// Returns 0 when the roster cannot be listed or no name matches exactly; encode_with turns that
// into B_NO_TRANSLATOR. The id array is the caller's to free, but the names are only borrowed.
translator_id translator_named(const char* name)
{
    translator_id* ids = NULL;
    int32 count = 0;
    translator_id found = 0;
    if (roster()->GetAllTranslators(&ids, &count) != B_OK)
        return 0;
    for (int32 i = 0; i < count && found == 0; i++) {
        const char* translatorName;
        if (roster()->GetTranslatorInfo(ids[i], &translatorName, NULL, NULL) == B_OK
            && strcmp(translatorName, name) == 0)
            found = ids[i];
    }
    delete[] ids;
    return found;
}

// Reads pixel x of a packed row as 8-bit RGBA, the inverse of pack_pixel. Spaces without alpha
// give 255.
static void unpack_pixel(color_space space, const uint8* row, uint32 x, Pixel* p)
{
    // Repeating the top bits in the low ones makes the range reach both ends: 31 becomes 248 | 7 =
    // 255, and 16 becomes 128 | 4 = 132. A plain shift would stop at 248.
    auto expand5 = [](uint32 v) { return (uint8)((v << 3) | (v >> 2)); };
    auto expand6 = [](uint32 v) { return (uint8)((v << 2) | (v >> 4)); };
    const uint8* q;
    switch (space) {
        case B_RGB32: q = row + x * 4; *p = {q[2], q[1], q[0], 255}; return;
        case B_RGBA32: q = row + x * 4; *p = {q[2], q[1], q[0], q[3]}; return;
        case B_RGB32_BIG: q = row + x * 4; *p = {q[1], q[2], q[3], 255}; return;
        case B_RGBA32_BIG: q = row + x * 4; *p = {q[1], q[2], q[3], q[0]}; return;
        case B_RGB24: q = row + x * 3; *p = {q[2], q[1], q[0], 255}; return;
        case B_RGB24_BIG: q = row + x * 3; *p = {q[0], q[1], q[2], 255}; return;
        case B_CMAP8: {
            rgb_color c = system_colors()->color_list[row[x]];
            *p = {c.red, c.green, c.blue, c.alpha};
            return;
        }
        case B_GRAY8: *p = {row[x], row[x], row[x], 255}; return;
        case B_GRAY1: {
            // A set bit is black, and the leftmost pixel is the high bit: x = 10 is mask 0x20 of
            // byte 1.
            uint8 v = (row[x / 8] & (0x80 >> (x % 8))) ? 0 : 255;
            *p = {v, v, v, 255};
            return;
        }
        default: break;
    }
    // What remains are the 16-bit spaces, which differ only in byte order, in the width of green
    // and in the use of the top bit.
    q = row + x * 2;
    bool big = space == B_RGB16_BIG || space == B_RGB15_BIG || space == B_RGBA15_BIG;
    uint32 v = big ? (uint32)(q[0] << 8 | q[1]) : (uint32)(q[1] << 8 | q[0]);
    if (space == B_RGB16 || space == B_RGB16_BIG) {
        *p = {expand5(v >> 11), expand6((v >> 5) & 0x3f), expand5(v & 0x1f), 255};
        return;
    }
    bool alpha = space == B_RGBA15 || space == B_RGBA15_BIG;
    *p = {expand5((v >> 10) & 0x1f), expand5((v >> 5) & 0x1f), expand5(v & 0x1f),
          (uint8)(alpha ? ((v & 0x8000) ? 255 : 0) : 255)};
}

// Writes pixel x into a row that must be zeroed beforehand, because B_GRAY1 only ever sets bits
// for dark pixels and never clears them. Narrow channels are cut rather than rounded.
void pack_pixel(color_space space, const Pixel& p, uint8* row, uint32 x)
{
    uint8* q;
    switch (space) {
        case B_RGB32: q = row + x * 4; q[0] = p.b; q[1] = p.g; q[2] = p.r; q[3] = 255; return;
        case B_RGBA32: q = row + x * 4; q[0] = p.b; q[1] = p.g; q[2] = p.r; q[3] = p.a; return;
        case B_RGB32_BIG: q = row + x * 4; q[0] = 255; q[1] = p.r; q[2] = p.g; q[3] = p.b; return;
        case B_RGBA32_BIG: q = row + x * 4; q[0] = p.a; q[1] = p.r; q[2] = p.g; q[3] = p.b; return;
        case B_RGB24: q = row + x * 3; q[0] = p.b; q[1] = p.g; q[2] = p.r; return;
        case B_RGB24_BIG: q = row + x * 3; q[0] = p.r; q[1] = p.g; q[2] = p.b; return;
        // The palette has a single transparent entry, so alpha below 128 selects it and a
        // half-transparent 200 is stored as an opaque colour.
        case B_CMAP8: row[x] = p.a < 128 ? B_TRANSPARENT_8_BIT : index_for_color(p.r, p.g, p.b); return;
        case B_GRAY8: row[x] = (uint8)((p.r + p.g + p.b) / 3); return;
        case B_GRAY1:
            if ((p.r + p.g + p.b) / 3 < 128)
                row[x / 8] |= (uint8)(0x80 >> (x % 8));
            return;
        default: break;
    }
    uint32 v;
    // For B_RGB16, (255, 128, 8) gives 31 << 11 | 32 << 5 | 1 = 0xFC01, stored as 01 FC, or FC 01
    // in the big-endian space.
    if (space == B_RGB16 || space == B_RGB16_BIG)
        v = (uint32)(p.r >> 3) << 11 | (uint32)(p.g >> 2) << 5 | (uint32)(p.b >> 3);
    else
        v = (uint32)(p.r >> 3) << 10 | (uint32)(p.g >> 3) << 5 | (uint32)(p.b >> 3)
            | ((space == B_RGBA15 || space == B_RGBA15_BIG) && p.a >= 128 ? 0x8000u : 0);
    q = row + x * 2;
    bool big = space == B_RGB16_BIG || space == B_RGB15_BIG || space == B_RGBA15_BIG;
    q[big ? 0 : 1] = (uint8)(v >> 8);
    q[big ? 1 : 0] = (uint8)v;
}

static size_t padded_row(color_space space, uint32 width)
{
    return bytes_per_row_for(space, (int32)width);
}

// Packs and unpacks each row so that the loss of the colour space is already part of the
// expectation. In B_RGB16 a red of 100 is stored as 12 and comes back as 99, so even a lossless
// writer is held to 99, not 100.
Picture expected_in(color_space space, const Picture& picture)
{
    Picture out(picture.width, picture.height);
    std::vector<uint8> row(padded_row(space, picture.width));
    for (uint32 y = 0; y < picture.height; y++) {
        std::fill(row.begin(), row.end(), 0);
        for (uint32 x = 0; x < picture.width; x++)
            pack_pixel(space, picture.At(x, y), row.data(), x);
        for (uint32 x = 0; x < picture.width; x++)
            unpack_pixel(space, row.data(), x, &out.At(x, y));
    }
    return out;
}

void write_bits_stream(const Picture& picture, color_space space, BMallocIO* out)
{
    size_t rowBytes = padded_row(space, picture.width);
    TranslatorBitmap header;
    header.magic = B_TRANSLATOR_BITMAP;
    // BRect edges are inclusive, so a picture 37 wide has right = 36.
    header.bounds = BRect(0, 0, picture.width - 1.0f, picture.height - 1.0f);
    header.rowBytes = (uint32)rowBytes;
    header.colors = space;
    header.dataSize = (uint32)(rowBytes * picture.height);
    // The header is big-endian in the stream whatever the host. Its fields are unusable as numbers
    // after the swaps, which is why the loop below works from the local rowBytes. The pixel rows
    // are not swapped, as pack_pixel already lays down each space's own byte order.
    swap_data(B_UINT32_TYPE, &header.magic, 4, B_SWAP_HOST_TO_BENDIAN);
    swap_data(B_RECT_TYPE, &header.bounds, sizeof(BRect), B_SWAP_HOST_TO_BENDIAN);
    swap_data(B_UINT32_TYPE, &header.rowBytes, 4, B_SWAP_HOST_TO_BENDIAN);
    swap_data(B_UINT32_TYPE, &header.colors, 4, B_SWAP_HOST_TO_BENDIAN);
    swap_data(B_UINT32_TYPE, &header.dataSize, 4, B_SWAP_HOST_TO_BENDIAN);
    out->Write(&header, sizeof(header));
    std::vector<uint8> row(rowBytes);
    for (uint32 y = 0; y < picture.height; y++) {
        // Clears the previous row's B_GRAY1 bits and keeps the padding bytes at zero.
        std::fill(row.begin(), row.end(), 0);
        for (uint32 x = 0; x < picture.width; x++)
            pack_pixel(space, picture.At(x, y), row.data(), x);
        out->Write(row.data(), row.size());
    }
    // Rewinds so the stream can be handed straight to a translator.
    out->Seek(0, SEEK_SET);
}

Picture picture_of(const BBitmap* bitmap)
{
    BRect bounds = bitmap->Bounds();
    Picture picture((uint32)bounds.IntegerWidth() + 1, (uint32)bounds.IntegerHeight() + 1);
    const uint8* bits = (const uint8*)bitmap->Bits();
    for (uint32 y = 0; y < picture.height; y++) {
        // Rows are stepped by BytesPerRow, not by width times pixel size, since they may end in
        // padding.
        const uint8* row = bits + (size_t)y * bitmap->BytesPerRow();
        for (uint32 x = 0; x < picture.width; x++)
            unpack_pixel(bitmap->ColorSpace(), row, x, &picture.At(x, y));
    }
    return picture;
}

// Identification only fills in the format and MIME names; the status comes from the translation
// alone. The names keep their defaults if nothing recognises the source.
Decoded decode(BPositionIO* source, BMessage* ioExtension)
{
    Decoded result;
    translator_info info;
    if (roster()->Identify(source, ioExtension, &info, 0, NULL, B_TRANSLATOR_BITMAP) == B_OK) {
        result.format = info.name;
        result.mime = info.MIME;
    }
    BBitmapStream stream;
    result.status = roster()->Translate(source, NULL, ioExtension, &stream, B_TRANSLATOR_BITMAP);
    BBitmap* bitmap = NULL;
    // Tried even after a failed translation, so a bitmap begun before the error still yields a
    // picture next to the error status. Detaching hands the bitmap over, hence the delete.
    if (stream.DetachBitmap(&bitmap) == B_OK) {
        result.space = bitmap->ColorSpace();
        result.picture = picture_of(bitmap);
        delete bitmap;
    }
    return result;
}

Decoded decode_bytes(const std::vector<uint8>& bytes, BMessage* ioExtension)
{
    BMemoryIO source(bytes.data(), bytes.size());
    return decode(&source, ioExtension);
}

Decoded decode_file(const std::string& path, BMessage* ioExtension)
{
    return decode_bytes(read_file(path), ioExtension);
}

// Returns an empty picture if the file cannot be opened or libpng reports an error, which it does
// by jumping back to the setjmp below.
Picture read_png_reference(const std::string& path)
{
    Picture picture;
    FILE* file = fopen(path.c_str(), "rb");
    if (file == NULL)
        return picture;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, NULL);
        fclose(file);
        return Picture();
    }
    png_init_io(png, file);
    png_read_info(png, info);
    // These transforms bring every PNG type to 8-bit RGBA: palettes, low depths and tRNS are
    // expanded, 16-bit samples scaled down, grey tripled and opaque alpha added where there is
    // none. They must be set before png_read_update_info, which applies them to the row layout.
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    picture = Picture(png_get_image_width(png, info), png_get_image_height(png, info));
    // libpng writes straight into the picture, which relies on Pixel being four bytes in the order
    // r, g, b, a and on rows lying without gaps.
    for (uint32 y = 0; y < picture.height; y++)
        rows.push_back((png_bytep)&picture.At(0, y));
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, NULL);
    fclose(file);
    return picture;
}

::testing::AssertionResult same_pictures(const Picture& expected, const Picture& actual, int tolerance)
{
    if (expected.width != actual.width || expected.height != actual.height)
        return ::testing::AssertionFailure() << "size " << actual.width << "x" << actual.height << ", expected "
                                             << expected.width << "x" << expected.height;
    // Counts every differing pixel but describes just the first three, to keep the message
    // readable.
    int differences = 0;
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    for (uint32 y = 0; y < expected.height; y++) {
        for (uint32 x = 0; x < expected.width; x++) {
            const Pixel& e = expected.At(x, y);
            const Pixel& a = actual.At(x, y);
            // The colour under full transparency is not visible and formats may drop it, so it is
            // not compared.
            if (e.a == 0 && a.a == 0)
                continue;
            // The tolerance covers colour only; alpha has to match exactly, even for lossy
            // writers.
            bool close = abs(e.r - a.r) <= tolerance && abs(e.g - a.g) <= tolerance && abs(e.b - a.b) <= tolerance
                && e.a == a.a;
            if (close)
                continue;
            if (differences++ < 3)
                failure << "(" << x << "," << y << ") is " << (int)a.r << "," << (int)a.g << "," << (int)a.b << ","
                        << (int)a.a << ", expected " << (int)e.r << "," << (int)e.g << "," << (int)e.b << ","
                        << (int)e.a << "; ";
        }
    }
    if (differences == 0)
        return ::testing::AssertionSuccess();
    return failure << differences << " pixels differ";
}

// A file that cannot be opened gives an empty vector rather than an error.
std::vector<uint8> read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<uint8> bytes_of(const BMallocIO& stream)
{
    const uint8* data = (const uint8*)stream.Buffer();
    return std::vector<uint8>(data, data + stream.BufferLength());
}

// Makes a truncated copy; a length past the end gives the whole input.
std::vector<uint8> cut(const std::vector<uint8>& bytes, size_t length)
{
    return std::vector<uint8>(bytes.begin(), bytes.begin() + std::min(length, bytes.size()));
}

// Notes the position and requested size before writing, so the list keeps the order of the calls
// and includes writes that fail.
ssize_t RecordingStream::WriteAt(off_t position, const void* buffer, size_t size)
{
    writes.push_back({position, size});
    return BMallocIO::WriteAt(position, buffer, size);
}

status_t encode_with(const char* translatorName, BPositionIO* bits, uint32 outType, BMallocIO* out,
                     BMessage* ioExtension)
{
    translator_id id = translator_named(translatorName);
    if (id == 0)
        return B_NO_TRANSLATOR;
    status_t status = roster()->Translate(id, bits, ioExtension, out, outType);
    // Rewinds even after a failure, so the caller can decode the output from its start.
    out->Seek(0, SEEK_SET);
    return status;
}

}  // namespace test
