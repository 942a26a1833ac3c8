// Hostile input: sizes a file claims are checked against the limits before any
// pixel memory is taken, and data that ends early leaves the rows decoded so far
// in the stream and fails.

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "BitsStream.h"
#include "TranslatorFormats.h"
#include "TranslatorRoster.h"
#include "TranslatorTestSupport.h"

using namespace test;

namespace {

// Appends the lowest bytes of v, lowest first: 0x1234 in two bytes becomes 34 12. Higher bytes are
// dropped, and bytes may be at most 4, the width of v.
void put_le(std::vector<uint8>& out, uint32 v, int bytes)
{
    for (int i = 0; i < bytes; i++)
        out.push_back((uint8)(v >> (8 * i)));
}

// Appends a whole chunk: length, type, data and checksum. type must have four characters; data may
// be empty, as for IEND.
void put_png_chunk(std::vector<uint8>& out, const char* type, const std::vector<uint8>& data)
{
    // The length counts the data alone, without type or checksum.
    AppendBigEndian(out, (uint32)data.size());
    std::vector<uint8> typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    // The checksum covers type and data but not the length. It has to be right, or the reader
    // could refuse the file for damage and never get to its size.
    AppendBigEndian(out, (uint32)crc32(0, typed.data(), (uInt)typed.size()));
}

// Signature, IHDR (8-bit RGBA) and IEND: 45 bytes.
std::vector<uint8> png_claiming(uint32 width, uint32 height)
{
    // The signature is 8 bytes, IHDR 12 + 13 and IEND 12. There is no image data at all, so only
    // the claimed sides can cost memory.
    std::vector<uint8> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8> header;
    AppendBigEndian(header, width);
    AppendBigEndian(header, height);
    header.insert(header.end(), {8, 6, 0, 0, 0});
    put_png_chunk(file, "IHDR", header);
    put_png_chunk(file, "IEND", {});
    return file;
}

Picture gradient(uint32 width, uint32 height)
{
    Picture picture(width, height);
    // Values wrap around at 256: row 52 has green 260 - 256 = 4. With few flat areas the files
    // stay large enough to be cut in the middle of their rows.
    for (uint32 y = 0; y < height; y++)
        for (uint32 x = 0; x < width; x++)
            picture.At(x, y) = {(uint8)(x * 3), (uint8)(y * 5), (uint8)((x * y) & 0xff), 255};
    return picture;
}

// A baseline JPEG whose frame header claims other sides.
std::vector<uint8> jpeg_claiming(uint16 width, uint16 height)
{
    // A real 16 x 16 file supplies valid tables and image data, so the claimed sides are the only
    // thing out of order.
    std::vector<uint8> file = encoded("JPEG images", 'JPEG', gradient(16, 16), nullptr, B_RGB32);
    // The bound keeps the last byte written, i + 8, inside the file. If no baseline frame header
    // is found, the file comes back unchanged.
    for (size_t i = 0; i + 8 < file.size(); i++) {
        if (file[i] == 0xFF && file[i + 1] == 0xC0) {
            // length (2), precision (1), height (2), width (2)
            file[i + 5] = (uint8)(height >> 8);
            // JPEG stores the high byte first, and height before width: 65000 is written as FD E8.
            file[i + 6] = (uint8)height;
            file[i + 7] = (uint8)(width >> 8);
            file[i + 8] = (uint8)width;
            break;
        }
    }
    return file;
}

std::vector<uint8> gif_claiming(uint16 width, uint16 height)
{
    std::vector<uint8> file = {'G', 'I', 'F', '8', '9', 'a'};
    // The sides are written twice, here for the screen and below for the frame, so the frame fills
    // the screen exactly.
    put_le(file, width, 2);
    put_le(file, height, 2);
    file.insert(file.end(), {0x80, 0, 0});  // a global colour map of two colours
    file.insert(file.end(), {0, 0, 0, 255, 255, 255});
    file.push_back(0x2C);  // image descriptor
    put_le(file, 0, 2);
    put_le(file, 0, 2);
    put_le(file, width, 2);
    put_le(file, height, 2);
    // The frame's flags, the code size, one block with two bytes of data, the empty block that
    // ends the image, and the trailer.
    file.insert(file.end(), {0, 2, 2, 0x4C, 0x01, 0, 0x3B});
    return file;
}

std::vector<uint8> bmp_claiming(int32 width, int32 height)
{
    std::vector<uint8> file = {'B', 'M'};
    // 14 bytes of file header and 40 of BITMAPINFOHEADER make 54, so the file ends exactly where
    // its pixels would begin.
    put_le(file, 54, 4);  // file size
    put_le(file, 0, 4);
    put_le(file, 54, 4);  // pixel data offset
    put_le(file, 40, 4);  // BITMAPINFOHEADER
    put_le(file, (uint32)width, 4);
    // A negative height means that the rows run from top to bottom. The cast keeps its bits:
    // -60000 is stored in two's complement.
    put_le(file, (uint32)height, 4);
    put_le(file, 1, 2);   // planes
    put_le(file, 24, 2);  // bits a pixel
    // Compression, image size, the two resolutions and the two colour counts, all zero:
    // uncompressed, without a palette.
    for (int i = 0; i < 6; i++)
        put_le(file, 0, 4);
    return file;
}

// A little-endian TIFF of one 8-bit grey strip, its sides as claimed.
std::vector<uint8> tiff_claiming(uint32 width, uint32 height)
{
    std::vector<uint8> file = {'I', 'I', 42, 0};
    put_le(file, 8, 4);  // the directory follows
    // Each entry is tag, type and value, in rising order of tags. For type 3, a 16-bit number, the
    // third field is the value itself. For type 4, a 32-bit one, it selects a value below: 0 is
    // the width, 1 the height, 2 the data offset and 3 the number 1.
    const uint16 entries[][3] = {{256, 4, 0}, {257, 4, 1}, {258, 3, 8}, {259, 3, 1},
                                 {262, 3, 1}, {273, 4, 2}, {278, 4, 1}, {279, 4, 3}};
    put_le(file, 8, 2);
    // Header, entry count, eight entries of 12 bytes and the offset of the next directory: 110,
    // where the single byte of strip data lands.
    uint32 dataOffset = 8 + 2 + 8 * 12 + 4;
    for (const auto& entry : entries) {
        put_le(file, entry[0], 2);
        put_le(file, entry[1], 2);
        put_le(file, 1, 4);
        uint32 value = entry[1] == 3 ? entry[2]
                                     : (entry[2] == 0   ? width
                                        : entry[2] == 1 ? height
                                        : entry[2] == 2 ? dataOffset
                                                        : 1);
        // A 16-bit value takes the first two bytes of the four-byte field; written low byte first,
        // it falls there by itself.
        put_le(file, value, 4);
    }
    // No further directory follows.
    put_le(file, 0, 4);
    file.push_back(0);
    return file;
}

// The length comes from strlen(), so the text cannot hold zero bytes.
std::vector<uint8> text_file(const char* text)
{
    return std::vector<uint8>(text, text + strlen(text));
}

TEST(InputSafety, SizesOverTheLimitAreRefusedBeforeABitmapIsMade)
{
    // Most of these sides need more than 32 bits for their byte count: 60000 x 60000 x 4 is 14.4
    // billion. The TIFF of 100000 x 2 would need only 800000 bytes, so there it is the width that
    // must be refused.
    struct Case {
        const char* label;
        std::vector<uint8> file;
    } cases[] = {
        {"PNG over libpng's user limits", png_claiming(100000, 100000)},
        {"PNG of 3.6 GB", png_claiming(30000, 30000)},
        {"JPEG", jpeg_claiming(65000, 65000)},
        {"GIF", gif_claiming(65535, 65535)},
        {"BMP", bmp_claiming(60000, 60000)},
        {"BMP top down", bmp_claiming(60000, -60000)},
        {"TIFF", tiff_claiming(60000, 60000)},
        {"TIFF wider than any bitmap", tiff_claiming(100000, 2)},
        {"PPM", text_file("P6\n60000 60000\n255\n")},
        {"PAM", text_file("P7\nWIDTH 60000\nHEIGHT 60000\nDEPTH 4\nMAXVAL 255\nENDHDR\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Decoded decoded = decode_bytes(c.file);
        EXPECT_NE(decoded.status, B_OK);
        // No colour space means that not even a bitmap header was delivered.
        EXPECT_EQ(decoded.space, B_NO_COLOR_SPACE);
    }
}

// A bitmap stream header with fields as given, followed by dataSize bytes of
// pixels, or by `pixels` bytes when that is smaller.
std::vector<uint8> bits_header(uint32 space, uint32 rowBytes, uint32 dataSize, float right, float bottom = 3,
                               uint32 pixels = UINT32_MAX)
{
    // Bounds include their last row and column, so a right side of 3 means four pixels, and the
    // default bottom of 3 means four rows.
    std::vector<uint8> file =
        BitsHeaderBytes(B_TRANSLATOR_BITMAP, BRect(0, 0, right, bottom), rowBytes, space, dataSize);
    file.resize(file.size() + std::min(dataSize, pixels), 0x40);
    return file;
}

TEST(InputSafety, BrokenBitmapStreamsAreRefused)
{
    // B_RGB32 with rows of 16 bytes, 64 bytes of data and a right side of 3 would be consistent.
    // Each case departs from that in one respect; the short rows keep their data size in step, 4 x
    // 12 = 48, so the row length alone is at fault.
    struct Case {
        const char* label;
        std::vector<uint8> file;
    } cases[] = {
        {"unknown colour space", bits_header(0x7777, 16, 64, 3)},
        {"rows shorter than their pixels", bits_header(B_RGB32, 12, 48, 3)},
        {"data size not rows x row length", bits_header(B_RGB32, 16, 65, 3)},
        {"bounds not a number", bits_header(B_RGB32, 16, 64, NAN)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Decoded decoded = decode_bytes(c.file);
        EXPECT_NE(decoded.status, B_OK);
        EXPECT_EQ(decoded.space, B_NO_COLOR_SPACE);
    }
}

TEST(InputSafety, ARowLengthFarBeyondThePixelsTakesNoMemory)
{
    // One row of four pixels, in rows said to be a gigabyte long: only the pixels
    // are read, by the reader and by a writer.
    std::vector<uint8> file = bits_header(B_RGB32, 0x40000000u, 0x40000000u, 3, 0, 16);
    Decoded decoded = decode_bytes(file);
    ASSERT_EQ(decoded.status, B_OK);
    EXPECT_EQ(decoded.picture.width, 4u);
    EXPECT_EQ(decoded.picture.height, 1u);
    BMemoryIO source(file.data(), file.size());
    BMallocIO png;
    // The writer parses the same header on its own, so it has to cope with the row length as well.
    EXPECT_EQ(encode_with("PNG images", &source, 'PNG ', &png), B_OK);
}

// Both a compressed file and a plain bitmap stream must obey max_picture_bytes. The limit is
// inclusive: 64 x 64 x 4 = 16384 bytes pass at 16384 and fail at 16383.
TEST(InputSafety, TheLimitIsASetting)
{
    std::vector<uint8> webp = encoded("WebP images", 'WEBP', gradient(64, 64), nullptr, B_RGB32);
    std::vector<uint8> bits = bits_stream_of(gradient(64, 64), B_RGB32);
    for (const std::vector<uint8>* file : {&webp, &bits}) {
        BMessage small;
        small.AddInt64("max_picture_bytes", 64 * 64 * 4 - 1);
        Decoded refused = decode_bytes(*file, &small);
        EXPECT_EQ(refused.status, B_NO_MEMORY);
        EXPECT_EQ(refused.space, B_NO_COLOR_SPACE);
        BMessage enough;
        enough.AddInt64("max_picture_bytes", 64 * 64 * 4);
        EXPECT_EQ(decode_bytes(*file, &enough).status, B_OK);
    }
}

struct Truncation {
    const char* label;
    std::vector<uint8> file;
    // When set, a cut file may fail without writing anything; the others must still deliver a
    // header and rows.
    bool mayRefuse;  // the format keeps what it needs at the end
};

// Translates the file into the caller's stream and returns a copy of its list of writes. The
// stream stays with the caller, who still needs the bytes it holds.
std::vector<RecordingStream::Write> writes_of(const std::vector<uint8>& file, RecordingStream* stream, status_t* status)
{
    BMemoryIO source(file.data(), file.size());
    *status = roster()->Translate(&source, nullptr, nullptr, stream, B_TRANSLATOR_BITMAP);
    return stream->writes;
}

TEST(InputSafety, DataThatEndsEarlyLeavesTheRowsDecodedSoFarAndFails)
{
    Picture picture = gradient(64, 48);
    BMessage lossless;
    lossless.AddBool("lossless", true);
    Truncation cases[] = {
        {"PNG", encoded("PNG images", 'PNG ', picture, nullptr, B_RGB32), false},
        {"JPEG", encoded("JPEG images", 'JPEG', picture, nullptr, B_RGB32), false},
        {"GIF", encoded("GIF images", 'GIF ', picture, nullptr, B_RGB32), false},
        {"BMP", encoded("BMP images", 'BMP ', picture, nullptr, B_RGB32), false},
        {"TIFF", encoded("TIFF images", 'TIFF', picture, nullptr, B_RGB32), true},
        {"WebP", encoded("WebP images", 'WEBP', picture, &lossless, B_RGB32), false},
        {"PPM", encoded("PNM images", 'PPM ', picture, nullptr, B_RGB32), false},
        {"bitmap stream", bits_stream_of(picture, B_RGB32), false},
    };
    for (const Truncation& c : cases) {
        SCOPED_TRACE(c.label);
        RecordingStream whole;
        status_t wholeStatus;
        writes_of(c.file, &whole, &wholeStatus);
        // The whole decoding is the yardstick for the cut one, so it must succeed first.
        ASSERT_EQ(wholeStatus, B_OK);

        RecordingStream part;
        status_t partStatus;
        // Keeps the first six tenths of the file: of 1000 bytes, 600.
        std::vector<RecordingStream::Write> writes = writes_of(cut(c.file, c.file.size() * 6 / 10), &part, &partStatus);
        EXPECT_NE(partStatus, B_OK);
        // With nothing written there is nothing to compare. If rows did come out, they are held to
        // the same rule as the other formats.
        if (c.mayRefuse && writes.empty())
            continue;
        ASSERT_GE(writes.size(), 2u);  // the header and rows
        // What was written is what a whole decoding writes there; the last write may
        // hold the row the data ended in.
        const uint8* wholeBytes = (const uint8*)whole.Buffer();
        const uint8* partBytes = (const uint8*)part.Buffer();
        // Each write is compared at its own position in both streams, so the rows may arrive in
        // any order. The last write is left out: of three, only 0 and 1 are compared.
        for (size_t i = 0; i + 1 < writes.size(); i++)
            EXPECT_EQ(memcmp(partBytes + writes[i].position, wholeBytes + writes[i].position, writes[i].size), 0)
                << "write " << i << " at " << writes[i].position;
    }
}

}  // namespace
