/*
 * Writes a little-endian DNG file in memory from a picture. The small field helpers encode tag
 * values as bytes, append_directory lays a set of them out as a TIFF directory, and directories
 * combines the raw picture's directory with the main one that points to it. build_dng runs
 * directories twice, first to learn the length and then with real offsets, and appends the preview
 * and the mosaic samples in the order those offsets assume.
 */
#include "DNGBuilder.h"

#include <algorithm>
#include <cstring>

namespace test {

namespace {

// The type codes that TIFF gives its directory entries.
enum FieldType { kByte = 1, kASCII = 2, kShort = 3, kLong = 4, kRational = 5, kSignedRational = 10 };

// One directory entry before its place in the file is known. The count is in elements of the type,
// not bytes: three shorts have count 3 and a 6-byte value.
struct Field {
    uint16 tag;
    uint16 type;
    uint32 count;
    std::vector<uint8> value;  // little-endian
};

// Low byte first; bits above the sixteenth are dropped.
void put16(std::vector<uint8>& out, uint32 v)
{
    out.push_back((uint8)v);
    out.push_back((uint8)(v >> 8));
}

void put32(std::vector<uint8>& out, uint32 v)
{
    for (int i = 0; i < 4; i++)
        out.push_back((uint8)(v >> (8 * i)));
}

Field shorts(uint16 tag, std::vector<uint32> values)
{
    Field field = {tag, kShort, (uint32)values.size(), {}};
    for (uint32 v : values)
        put16(field.value, v);
    return field;
}

Field longs(uint16 tag, std::vector<uint32> values)
{
    Field field = {tag, kLong, (uint32)values.size(), {}};
    for (uint32 v : values)
        put32(field.value, v);
    return field;
}

Field bytes(uint16 tag, std::vector<uint8> values)
{
    return {tag, kByte, (uint32)values.size(), values};
}

// The count and the value include the terminating zero, as TIFF's ASCII type requires.
Field text(uint16 tag, const char* value)
{
    Field field = {tag, kASCII, (uint32)strlen(value) + 1, {}};
    field.value.assign(value, value + strlen(value) + 1);
    return field;
}

// Fractions of 10000ths.
Field rationals(uint16 tag, bool isSigned, std::vector<double> values)
{
    Field field = {tag, (uint16)(isSigned ? kSignedRational : kRational), (uint32)values.size(), {}};
    for (double v : values) {
        // Rounds half away from zero: -1.5372 becomes -15372 over 10000. Going through int32 keeps
        // a negative numerator's two's complement bits.
        put32(field.value, (uint32)(int32)(v * 10000 + (v < 0 ? -0.5 : 0.5)));
        put32(field.value, 10000);
    }
    return field;
}

// Appends a directory (fields sorted, values too long for an entry after it) and
// gives its offset.
uint32 append_directory(std::vector<uint8>& file, std::vector<Field> fields)
{
    // TIFF wants entries in ascending tag order, so callers may list fields in any order.
    std::sort(fields.begin(), fields.end(), [](const Field& a, const Field& b) { return a.tag < b.tag; });
    uint32 start = (uint32)file.size();
    // The directory takes 2 bytes for the count, 12 for each entry and 4 for the next directory's
    // offset. Fifteen fields at offset 8 put the first long value at 8 + 2 + 180 + 4 = 194.
    uint32 valuesAt = start + 2 + 12 * (uint32)fields.size() + 4;
    std::vector<uint8> values;
    put16(file, (uint32)fields.size());
    for (const Field& field : fields) {
        put16(file, field.tag);
        put16(file, field.type);
        put32(file, field.count);
        // A value of up to four bytes sits in the entry itself, at its left end and padded with
        // zeros; a longer one is replaced by its offset from the start of the file.
        if (field.value.size() <= 4) {
            std::vector<uint8> inline_value = field.value;
            inline_value.resize(4, 0);
            file.insert(file.end(), inline_value.begin(), inline_value.end());
        } else {
            put32(file, valuesAt + (uint32)values.size());
            values.insert(values.end(), field.value.begin(), field.value.end());
            // Keeps the next value, and a directory appended later, on an even offset: five bytes
            // of text take six.
            if (values.size() % 2)
                values.push_back(0);
        }
    }
    // No directory follows in the chain; the raw one is reached through the SubIFDs tag instead.
    put32(file, 0);
    file.insert(file.end(), values.begin(), values.end());
    return start;
}

// Each 2 x 2 block: red, green / green, blue.
std::vector<uint8> mosaic_of(const Picture& scene)
{
    std::vector<uint8> samples;
    for (uint32 y = 0; y < scene.height; y++) {
        for (uint32 x = 0; x < scene.width; x++) {
            const Pixel& p = scene.At(x, y);
            uint8 value = (y % 2 == 0) ? (x % 2 == 0 ? p.r : p.g) : (x % 2 == 0 ? p.g : p.b);
            // Multiplying by 257 spreads 0..255 over the full 16 bits: 128 becomes 32896 and 255
            // becomes 65535, the white level written in the raw directory.
            put16(samples, value * 257u);
        }
    }
    return samples;
}

// The directories, written from offset 8 with the pictures' data at dataStart (the
// preview, then the raw samples); gives the offset of the first directory.
std::vector<uint8> directories(const Picture& scene, const DNGOptions& options, uint32 dataStart, uint32 previewSize,
                               uint32 samplesSize, uint32* mainDirectory)
{
    // Room for the file header, kept so that the offsets count from the start of the file;
    // build_dng fills it in.
    std::vector<uint8> file(8, 0);
    uint32 previewAt = dataStart;
    uint32 rawAt = dataStart + previewSize;
    uint32 width = scene.width, height = scene.height;
    // Written first because the main directory has to hold its offset.
    uint32 rawDirectory = append_directory(
        file,
        {
            longs(254, {0}),  // NewSubFileType: the raw picture
            longs(256, {width}), longs(257, {height}), shorts(258, {16}), shorts(259, {1}),  // 16 bits, no compression
            shorts(262, {32803}),                                                            // colour filter array
            longs(273, {rawAt}), shorts(277, {1}), longs(278, {height}), longs(279, {samplesSize}), shorts(284, {1}),
            shorts(33421, {2, 2}), bytes(33422, {0, 1, 1, 2}),  // RGGB
            longs(50714, {0}), longs(50717, {65535}),           // black and white levels
        });

    std::vector<Field> main = {
        longs(254, {1}),  // a reduced picture: the preview
        text(271, "Vistrel"), text(272, "Test Camera"), shorts(274, {(uint32)options.orientation}),
        longs(330, {rawDirectory}),  // SubIFDs
        bytes(50706, {1, 4, 0, 0}), bytes(50707, {1, 1, 0, 0}), text(50708, "Vistrel Test Camera"),
        // XYZ (D65) to the camera's colours: linear sRGB.
        rationals(50721, true, {3.2406, -1.5372, -0.4986, -0.9689, 1.8758, 0.0415, 0.0557, -0.2040, 1.0570}),
        shorts(50778, {21}),                 // D65
        rationals(50728, false, {1, 1, 1}),  // as-shot neutral
    };
    // The sizes here must agree with the bytes build_dng appends: width * height * 3 for a real
    // preview, 3 for the one-pixel one.
    uint32 previewWidth = options.preview ? width : 1, previewHeight = options.preview ? height : 1;
    for (Field field : {longs(256, {previewWidth}), longs(257, {previewHeight}), shorts(258, {8, 8, 8}),
                        shorts(259, {1}), shorts(262, {2}), longs(273, {previewAt}), shorts(277, {3}),
                        longs(278, {previewHeight}), longs(279, {previewWidth * previewHeight * 3}), shorts(284, {1})})
        main.push_back(field);
    *mainDirectory = append_directory(file, main);
    return file;
}

}  // namespace

std::vector<uint8> build_dng(const Picture& scene, const DNGOptions& options)
{
    // Without a preview, a one-pixel one: readers want the first directory to have a picture.
    std::vector<uint8> preview;
    if (options.preview) {
        for (const Pixel& p : scene.pixels)
            preview.insert(preview.end(), {p.r, p.g, p.b});
    } else {
        preview.assign(3, 0);
    }
    std::vector<uint8> samples = mosaic_of(scene);

    // Directories first, so a file cut short loses raw samples, not its description.
    uint32 mainDirectory = 0;
    // Offsets and sizes are fixed-width longs, so zeros give the same length as the real values.
    // This pass only measures where the picture data will start.
    size_t directoryBytes = directories(scene, options, 0, 0, 0, &mainDirectory).size();
    std::vector<uint8> file = directories(scene, options, (uint32)directoryBytes, (uint32)preview.size(),
                                          (uint32)samples.size(), &mainDirectory);
    // The header is the byte order mark, TIFF's 42 and the offset of the main directory, low byte
    // first.
    const uint8 header[8] = {'I',
                             'I',
                             42,
                             0,
                             (uint8)mainDirectory,
                             (uint8)(mainDirectory >> 8),
                             (uint8)(mainDirectory >> 16),
                             (uint8)(mainDirectory >> 24)};
    std::copy(header, header + 8, file.begin());
    // The preview goes before the samples, since directories places the raw data right after it.
    file.insert(file.end(), preview.begin(), preview.end());
    file.insert(file.end(), samples.begin(), samples.end());
    return file;
}

}  // namespace test
