/*
 * Encodes a picture as JPEG, PNG, TIFF, WebP, HEIF or JPEG XL with the usual library for each
 * format and returns the file's bytes. Options add a colour profile, an orientation or a
 * particular storage layout where the format's function offers them. The encoders write to memory,
 * except TIFF, which goes through a scratch file that is read back and deleted. JPEG and WebP
 * share exif_block for their orientation, while TIFF, HEIF and JPEG XL set it through their own
 * libraries. Within each function the order of library calls matters, since headers and metadata
 * must be settled before pixels are written.
 */
#include "PictureFiles.h"

#include <jxl/encode.h>
#include <libheif/heif.h>
#include <png.h>
#include <tiffio.h>
#include <webp/encode.h>
#include <webp/mux.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>

#include "ScratchFiles.h"

namespace test {

// Builds the smallest EXIF block that carries an orientation. The value is a big-endian SHORT at
// the left of its four-byte field, so the number goes in the second byte. The prefix is the name
// that JPEG puts before EXIF data in its APP1 marker.
std::vector<uint8> exif_block(int orientation, bool withPrefix)
{
    // Big-endian TIFF header, one directory of one entry: the orientation (SHORT).
    std::vector<uint8> block = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, (uint8)orientation,
                                0,   0,   0, 0,  0, 0, 0, 0};
    if (withPrefix)
        block.insert(block.begin(), {'E', 'x', 'i', 'f', 0, 0});
    return block;
}

namespace {

// Writes rows of `components` bytes a pixel, each filled when libjpeg wants it.
std::vector<uint8> compressed_jpeg(uint32 width, uint32 height, J_COLOR_SPACE space, int components,
                                   const JPEGFixture& fixture, const std::function<void(uint32, uint8*)>& fill)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // libjpeg's standard error handler ends the process on a fatal error, so no failure is
    // returned from here.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* memory = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output buffer and may replace it as it grows; memory and size are
    // final only after jpeg_finish_compress.
    jpeg_mem_dest(&info, &memory, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = components;
    info.in_color_space = space;
    // The defaults depend on the input colour space, so that is set first, and they overwrite
    // quality, sampling and scans, so those come after.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, fixture.quality, TRUE);
    // The default for colour halves the chroma resolution in both directions; factors of 1 keep
    // every component at full size.
    for (int i = 0; i < info.num_components && !fixture.subsampled; i++)
        info.comp_info[i].h_samp_factor = info.comp_info[i].v_samp_factor = 1;
    // An explicit scan script takes precedence over the progressive flag. libjpeg keeps only the
    // pointer, so the fixture must outlive the compression.
    if (!fixture.scans.empty()) {
        info.scan_info = fixture.scans.data();
        info.num_scans = (int)fixture.scans.size();
    } else if (fixture.progressive) {
        jpeg_simple_progression(&info);
    }
    jpeg_start_compress(&info, TRUE);
    // Markers can be written only between jpeg_start_compress and the first scanline. Orientation
    // 0 means no EXIF block at all.
    if (fixture.orientation != 0) {
        std::vector<uint8> exif = exif_block(fixture.orientation, fixture.exifName);
        jpeg_write_marker(&info, JPEG_APP0 + 1, exif.data(), (unsigned)exif.size());
    }
    if (!fixture.icc.empty())
        jpeg_write_icc_profile(&info, fixture.icc.data(), (unsigned)fixture.icc.size());
    std::vector<uint8> row((size_t)width * components);
    while (info.next_scanline < info.image_height) {
        // next_scanline is advanced by jpeg_write_scanlines, so it names the row wanted now.
        fill(info.next_scanline, row.data());
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8> file(memory, memory + size);
    // The buffer came from malloc inside libjpeg, and destroying the compressor does not release
    // it.
    free(memory);
    return file;
}

}  // namespace

std::vector<uint8> jpeg_file(const Picture& picture, const JPEGFixture& fixture)
{
    int components = fixture.cmyk ? 4 : 3;
    auto fill = [&](uint32 y, uint8* row) {
        for (uint32 x = 0; x < picture.width; x++) {
            const Pixel& p = picture.At(x, y);
            uint8* out = row + x * components;
            out[0] = p.r;
            out[1] = p.g;
            out[2] = p.b;
            // Inverted inks (255 is none), as Adobe's files keep them.
            if (fixture.cmyk)
                out[3] = (uint8)(255 - p.g / 4);
        }
    };
    return compressed_jpeg(picture.width, picture.height, fixture.cmyk ? JCS_CMYK : JCS_RGB, components, fixture, fill);
}

// Compresses samples that are already in the given colour space, with the default fixture. They
// must be tightly packed rows, width * height * components bytes in all.
std::vector<uint8> jpeg_of_samples(const std::vector<uint8>& samples, uint32 width, uint32 height, J_COLOR_SPACE space,
                                   int components)
{
    size_t rowBytes = (size_t)width * components;
    auto fill = [&](uint32 y, uint8* row) { memcpy(row, samples.data() + rowBytes * y, rowBytes); };
    return compressed_jpeg(width, height, space, components, JPEGFixture(), fill);
}

// libpng's write callback: the pointer registered with png_set_write_fn is the output vector.
static void append_png(png_structp png, png_bytep data, size_t length)
{
    std::vector<uint8>* out = (std::vector<uint8>*)png_get_io_ptr(png);
    out->insert(out->end(), data, data + length);
}

std::vector<uint8> png_file(const Picture& picture, const PNGFixture& fixture)
{
    std::vector<uint8> file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, and the caller then gets an empty vector.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return std::vector<uint8>();
    }
    png_set_write_fn(png, &file, append_png, nullptr);
    std::vector<png_color> palette;
    std::map<uint32, uint8> indexes;
    if (fixture.palette) {
        for (const Pixel& p : picture.pixels) {
            // Colours are keyed by packed RGB, without alpha, and numbered in the order they first
            // appear. Past 256 colours no entry is added, and the row lookup below then gives
            // index 0, the first palette colour.
            uint32 key = (uint32)p.r << 16 | (uint32)p.g << 8 | p.b;
            if (indexes.count(key) == 0 && palette.size() < 256) {
                indexes[key] = (uint8)palette.size();
                palette.push_back({p.r, p.g, p.b});
            }
        }
    }
    // The palette option wins over grey when both are set.
    int colorType =
        fixture.palette ? PNG_COLOR_TYPE_PALETTE : (fixture.gray ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB);
    png_set_IHDR(png, info, picture.width, picture.height, 8, colorType,
                 fixture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (fixture.palette)
        png_set_PLTE(png, info, palette.data(), (int)palette.size());
    // The chunks that describe colour must be set before png_write_info, which writes them out.
    if (!fixture.icc.empty())
        png_set_iCCP(png, info, "test profile", 0, fixture.icc.data(), (png_uint_32)fixture.icc.size());
    if (fixture.gamma > 0)
        png_set_gAMA(png, info, fixture.gamma);
    const double* c = fixture.chromaticities;
    // Pairs of x and y for white, red, green and blue, in that order; a null pointer leaves the
    // chunk out.
    if (c != nullptr)
        png_set_cHRM(png, info, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]);
    if (fixture.srgb)
        png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    png_write_info(png, info);
    // Keeps the whole picture in memory, because an interlaced file is written in several passes
    // over the same rows.
    std::vector<std::vector<uint8>> rows(picture.height);
    std::vector<png_bytep> pointers;
    for (uint32 y = 0; y < picture.height; y++) {
        for (uint32 x = 0; x < picture.width; x++) {
            const Pixel& p = picture.At(x, y);
            if (fixture.palette)
                rows[y].push_back(indexes[(uint32)p.r << 16 | (uint32)p.g << 8 | p.b]);
            else if (fixture.gray)
                rows[y].push_back(p.r);
            else
                rows[y].insert(rows[y].end(), {p.r, p.g, p.b});
        }
        // The row is complete and the outer vector never grows, so the pointer stays valid until
        // the image is written.
        pointers.push_back(rows[y].data());
    }
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return file;
}

namespace {

// Appends one sample of a pixel as the layout stores it. Inversion comes first, then
// multiplication by alpha, then widening to 16 bits.
void append_tiff_sample(const TIFFFixture& fixture, const Pixel& p, uint16 sample, std::vector<uint8>* out)
{
    const TIFFLayout& layout = fixture.layout;
    uint8 values[4] = {p.r, p.g, p.b, p.a};
    // In a grey layout sample 0 is red taken as grey and a further sample is alpha.
    uint8 v = layout.gray ? (sample == 0 ? p.r : p.a) : values[sample];
    if (fixture.cmyk) {
        // No black ink: each colour's ink is what it lacks, exactly.
        v = sample < 3 ? (uint8)(255 - v) : 0;
    } else if (layout.photometric == PHOTOMETRIC_MINISWHITE) {
        v = (uint8)(255 - v);
    }
    // Associated alpha means colours already multiplied by it, while the last sample, alpha
    // itself, stays as it is. Colour 200 at alpha 128 gives (25600 + 127) / 255 = 100.
    if (layout.extra == EXTRASAMPLE_ASSOCALPHA && sample < layout.samples - 1)
        v = (uint8)((v * p.a + 127) / 255);
    if (layout.bits == 16) {
        // 255 becomes 65535. The bytes go in the machine's own order, which is what libtiff
        // expects of samples handed to it.
        uint16 wide = (uint16)(v * 257);
        out->insert(out->end(), (uint8*)&wide, (uint8*)&wide + 2);
    } else {
        out->push_back(v);
    }
}

// The layout is passed apart from the fixture because tiff_file changes its copy for CMYK.
void set_tiff_fields(TIFF* tiff, const Picture& picture, const TIFFFixture& fixture, const TIFFLayout& layout)
{
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, picture.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, picture.height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, layout.bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, layout.samples);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, layout.photometric);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, layout.planar);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, layout.compression);
    if (layout.extra != 0)
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &layout.extra);
    // The JPEG quality and colour mode tags belong to the codec, so they are known only once the
    // compression is set. Quality 100 without subsampling keeps the loss small.
    if (layout.compression == COMPRESSION_JPEG) {
        TIFFSetField(tiff, TIFFTAG_JPEGQUALITY, 100);
        TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        TIFFSetField(tiff, TIFFTAG_YCBCRSUBSAMPLING, 1, 1);
    }
    // A tile size of 0 means strips. TIFF requires tile sides to be multiples of 16.
    if (layout.tile != 0) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, layout.tile);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, layout.tile);
    } else {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, layout.rowsPerStrip);
    }
    if (fixture.orientation != 0)
        TIFFSetField(tiff, TIFFTAG_ORIENTATION, fixture.orientation);
    if (!fixture.icc.empty())
        TIFFSetField(tiff, TIFFTAG_ICCPROFILE, (uint32)fixture.icc.size(), fixture.icc.data());
}

}  // namespace

std::vector<uint8> tiff_file(const Picture& picture, const TIFFFixture& fixture)
{
    TIFFLayout layout = fixture.layout;
    if (fixture.cmyk) {
        layout.photometric = PHOTOMETRIC_SEPARATED;
        layout.samples = 4;
    }
    std::string path = scratch_path("fixture.tif");
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (tiff == nullptr)
        return std::vector<uint8>();
    set_tiff_fields(tiff, picture, fixture, layout);
    // Separate planes write one sample a pixel in as many passes as there are samples; otherwise a
    // single pass writes them together. With four samples that is 4 planes of 1, or 1 plane of 4.
    uint16 planes = layout.planar == PLANARCONFIG_SEPARATE ? layout.samples : 1;
    uint16 perPlane = layout.planar == PLANARCONFIG_SEPARATE ? 1 : layout.samples;
    auto sample_row = [&](uint32 y, uint32 x0, uint32 count, uint16 plane, std::vector<uint8>* out) {
        for (uint32 x = x0; x < x0 + count; x++) {
            // Tiles keep their full size at the right and bottom edges. For a width of 40 and
            // tiles of 32, the second tile covers columns 32 to 63, and 40 to 63 are filled from a
            // transparent black pixel.
            Pixel p = x < picture.width && y < picture.height ? picture.At(x, y) : Pixel{0, 0, 0, 0};
            // The sum is the sample's number in either arrangement, since one of its two parts is
            // always 0.
            for (uint16 s = 0; s < perPlane; s++)
                append_tiff_sample(fixture, p, (uint16)(plane + s), out);
        }
    };
    for (uint16 plane = 0; plane < planes; plane++) {
        if (layout.tile == 0) {
            for (uint32 y = 0; y < picture.height; y++) {
                std::vector<uint8> row;
                sample_row(y, 0, picture.width, plane, &row);
                TIFFWriteScanline(tiff, row.data(), y, plane);
            }
            continue;
        }
        for (uint32 ty = 0; ty < picture.height; ty += layout.tile) {
            for (uint32 tx = 0; tx < picture.width; tx += layout.tile) {
                std::vector<uint8> tile;
                for (uint32 y = ty; y < ty + layout.tile; y++)
                    sample_row(y, tx, layout.tile, plane, &tile);
                TIFFWriteTile(tiff, tile.data(), tx, ty, 0, plane);
            }
        }
    }
    // Closing writes the directory, so the file is complete only after this and must not be read
    // earlier.
    TIFFClose(tiff);
    std::vector<uint8> file = read_file(path);
    unlink(path.c_str());
    return file;
}

std::vector<uint8> webp_file(const Picture& picture, const std::vector<uint8>& icc, int orientation)
{
    std::vector<uint8> rgb;
    for (const Pixel& p : picture.pixels)
        rgb.insert(rgb.end(), {p.r, p.g, p.b});
    uint8_t* encoded = nullptr;
    size_t size =
        WebPEncodeLosslessRGB(rgb.data(), (int)picture.width, (int)picture.height, (int)picture.width * 3, &encoded);
    WebPData image = {encoded, size};
    WebPMux* mux = WebPMuxNew();
    // The last argument has the mux copy the data, so the source buffers need not stay unchanged
    // until assembly.
    WebPMuxSetImage(mux, &image, 1);
    if (!icc.empty()) {
        WebPData profile = {icc.data(), icc.size()};
        WebPMuxSetChunk(mux, "ICCP", &profile, 1);
    }
    std::vector<uint8> exif = exif_block(orientation, false);
    // Orientation 0 leaves the EXIF chunk out. The block has no name prefix here, since the
    // chunk's own name identifies it.
    if (orientation != 0) {
        WebPData block = {exif.data(), exif.size()};
        WebPMuxSetChunk(mux, "EXIF", &block, 1);
    }
    WebPData assembled;
    WebPDataInit(&assembled);
    WebPMuxAssemble(mux, &assembled);
    std::vector<uint8> file(assembled.bytes, assembled.bytes + assembled.size);
    WebPDataClear(&assembled);
    WebPMuxDelete(mux);
    // The encoder's buffer is separate from the assembled file, and each is released by its own
    // call.
    WebPFree(encoded);
    return file;
}

// libheif's write callback appends the data to the vector passed as userdata to
// heif_context_write.
static heif_error append_heif(heif_context*, const void* data, size_t size, void* userdata)
{
    std::vector<uint8>* out = (std::vector<uint8>*)userdata;
    out->insert(out->end(), (const uint8*)data, (const uint8*)data + size);
    return {heif_error_Ok, heif_suberror_Unspecified, "Success"};
}

std::vector<uint8> heif_file(const Picture& picture, int orientation)
{
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder);
    heif_encoder_set_lossless(encoder, 1);
    // Full chroma resolution is needed besides the lossless setting, since halved chroma would
    // already have lost colour detail.
    heif_encoder_set_parameter_string(encoder, "chroma", "444");
    heif_image* image = nullptr;
    heif_image_create((int)picture.width, (int)picture.height, heif_colorspace_RGB, heif_chroma_interleaved_RGB,
                      &image);
    heif_image_add_plane(image, heif_channel_interleaved, (int)picture.width, (int)picture.height, 8);
    int stride = 0;
    uint8* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (uint32 y = 0; y < picture.height; y++)
        for (uint32 x = 0; x < picture.width; x++) {
            const Pixel& p = picture.At(x, y);
            // The library chooses the row length, which can exceed width * 3, so rows are found by
            // stride.
            uint8* out = plane + (size_t)y * stride + x * 3;
            out[0] = p.r;
            out[1] = p.g;
            out[2] = p.b;
        }
    heif_color_profile_nclx* nclx = heif_nclx_color_profile_alloc();
    nclx->color_primaries = heif_color_primaries_ITU_R_BT_709_5;
    nclx->transfer_characteristics = heif_transfer_characteristic_IEC_61966_2_1;
    // This matrix stores green, blue and red directly. Together with the full range it avoids the
    // rounding of a conversion to luma and chroma.
    nclx->matrix_coefficients = heif_matrix_coefficients_RGB_GBR;
    nclx->full_range_flag = 1;
    heif_image_set_nclx_color_profile(image, nclx);
    heif_encoding_options* options = heif_encoding_options_alloc();
    options->output_nclx_profile = nclx;
    // The number is passed on unchanged as libheif's orientation, whose values are EXIF's 1 to 8.
    options->image_orientation = (heif_orientation)orientation;
    heif_context_encode_image(context, image, encoder, options, nullptr);
    std::vector<uint8> file;
    heif_writer writer = {1, append_heif};
    heif_context_write(context, &writer, &file);
    // The options point to the colour profile, so both are kept until the encoding is done.
    heif_encoding_options_free(options);
    heif_nclx_color_profile_free(nclx);
    heif_image_release(image);
    heif_encoder_release(encoder);
    heif_context_free(context);
    return file;
}

std::vector<uint8> jxl_file(const Picture& picture, int orientation)
{
    JxlEncoder* encoder = JxlEncoderCreate(nullptr);
    JxlBasicInfo info;
    JxlEncoderInitBasicInfo(&info);
    info.xsize = picture.width;
    info.ysize = picture.height;
    info.bits_per_sample = 8;
    info.num_color_channels = 3;
    // Lossless coding needs the samples kept in their original colour space, not converted to the
    // codec's internal one.
    info.uses_original_profile = JXL_TRUE;
    info.orientation = (JxlOrientation)orientation;
    // The basic info has to come before the colour encoding, and both before the first frame.
    JxlEncoderSetBasicInfo(encoder, &info);
    JxlColorEncoding srgb;
    JxlColorEncodingSetToSRGB(&srgb, JXL_FALSE);
    JxlEncoderSetColorEncoding(encoder, &srgb);
    // The settings belong to the encoder and go with it.
    JxlEncoderFrameSettings* frame = JxlEncoderFrameSettingsCreate(encoder, nullptr);
    JxlEncoderSetFrameLossless(frame, JXL_TRUE);
    // A low effort makes encoding faster at the cost of size; the pixels stay exact.
    JxlEncoderFrameSettingsSetOption(frame, JXL_ENC_FRAME_SETTING_EFFORT, 2);
    std::vector<uint8> rgb;
    for (const Pixel& p : picture.pixels)
        rgb.insert(rgb.end(), {p.r, p.g, p.b});
    JxlPixelFormat format = {3, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    JxlEncoderAddImageFrame(frame, &format, rgb.data(), rgb.size());
    // Tells the encoder that no more frames follow, so that it can finish the file.
    JxlEncoderCloseInput(encoder);
    std::vector<uint8> file(64 * 1024);
    uint8_t* next = file.data();
    size_t available = file.size();
    while (JxlEncoderProcessOutput(encoder, &next, &available) == JXL_ENC_NEED_MORE_OUTPUT) {
        // Growing may move the storage, so the write position is kept as an offset and turned back
        // into a pointer. A full 64 KiB buffer becomes 128 KiB with 64 KiB free.
        size_t used = next - file.data();
        file.resize(file.size() * 2);
        next = file.data() + used;
        available = file.size() - used;
    }
    // Cuts off the unused end of the buffer, leaving just the bytes written.
    file.resize(next - file.data());
    JxlEncoderDestroy(encoder);
    return file;
}

}  // namespace test
