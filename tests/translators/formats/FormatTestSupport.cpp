/*
 * Makes repeatable test pictures, writes them to files, turns and compares them, and computes
 * reference colours with Little CMS. The profile functions build an ICC profile in memory and hand
 * it to saved() or rgb_profile(), which return its bytes and close it. The two conversion
 * functions open such bytes again and transform pixels to sRGB, giving an expected picture that
 * largest_difference() or mean_difference() can compare with a decoded one. No state is kept
 * between calls except the scratch files.
 */
#include "FormatTestSupport.h"

#include <lcms2.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <fstream>

#include "BitmapStream.h"
#include "TranslatorRoster.h"

namespace test {

// Red rises from left to right, green from top to bottom, and blue is a checkerboard of 8-pixel
// squares with hard edges. The fixed seed and the row-by-row order make the noise repeatable.
Picture detailed_picture(uint32 width, uint32 height, bool alpha)
{
    Picture picture(width, height);
    uint32 seed = 12345;
    for (uint32 y = 0; y < height; y++) {
        for (uint32 x = 0; x < width; x++) {
            seed = seed * 1103515245u + 12345u;
            // Noise of -4..4, taken from bit 16 upwards because the low bits of such a generator
            // repeat after short periods.
            int noise = (int)((seed >> 16) % 9) - 4;
            auto clamp = [](int v) { return (uint8)(v < 0 ? 0 : (v > 255 ? 255 : v)); };
            // The divisor is at least 1, so a picture one pixel wide does not divide by zero. At a
            // width of 101, x = 50 gives 12750 / 100 = 127.
            int r = (int)(x * 255 / std::max<uint32>(1, width - 1));
            int g = (int)(y * 255 / std::max<uint32>(1, height - 1));
            int b = ((x / 8 + y / 8) % 2) ? 170 : 80;
            // The alpha wraps around, which gives it sharp steps as well as slopes: at y = 0, x =
            // 36 gives 252 and x = 37 gives 3.
            uint8 a = alpha ? (uint8)((x * 7 + y * 3) % 256) : 255;
            picture.At(x, y) = {clamp(r + noise), clamp(g - noise), clamp(b + noise), a};
        }
    }
    return picture;
}

::testing::AssertionResult run_tool(const std::string& command)
{
    // The log has one fixed name, so it holds the output of the latest run.
    std::string log = scratch_path("tool.log");
    // system() returns a wait status, not the bare exit code: a tool that exits with 1 shows up as
    // 256 in the message.
    int result = system((command + " > " + log + " 2>&1").c_str());
    if (result == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "`" << command << "` failed (" << result << "), see " << log;
}

void write_file(const std::string& path, const std::vector<uint8>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write((const char*)bytes.data(), (std::streamsize)bytes.size());
}

std::string write_png_file(const Picture& picture, const std::string& leaf)
{
    // One pixel that is not fully opaque is enough to choose the format with alpha.
    bool opaque = true;
    for (const Pixel& pixel : picture.pixels)
        opaque = opaque && pixel.a == 255;
    BMallocIO bits;
    write_bits_stream(picture, opaque ? B_RGB32 : B_RGBA32, &bits);
    BMallocIO png;
    // A failed expectation does not stop the function: the test is marked as failed, and the file
    // is still written with whatever png holds.
    EXPECT_EQ(encode_with("PNG images", &bits, 'PNG ', &png), B_OK);
    std::string path = scratch_path(leaf);
    write_file(path, bytes_of(png));
    return path;
}

BMessage settings_message(std::initializer_list<std::pair<const char*, bool>> values)
{
    BMessage message;
    for (const auto& value : values)
        message.AddBool(value.first, value.second);
    return message;
}

// Goes through the stored pixels and works out where each one is shown; orientations 5 to 8 swap
// the sides. With 6 and a stored picture of 3 by 2, the result is 2 by 3: (0, 0) goes to (1, 0),
// the top right, and (2, 1) to (0, 2), the bottom left.
Picture oriented(const Picture& stored, int orientation)
{
    bool turns = orientation >= 5;
    Picture shown(turns ? stored.height : stored.width, turns ? stored.width : stored.height);
    uint32 w = stored.width, h = stored.height;
    for (uint32 y = 0; y < h; y++) {
        for (uint32 x = 0; x < w; x++) {
            uint32 sx = x, sy = y;
            switch (orientation) {
                case 2: sx = w - 1 - x; break;
                case 3: sx = w - 1 - x; sy = h - 1 - y; break;
                case 4: sy = h - 1 - y; break;
                case 5: sx = y; sy = x; break;
                case 6: sx = h - 1 - y; sy = x; break;
                case 7: sx = h - 1 - y; sy = w - 1 - x; break;
                case 8: sx = y; sy = w - 1 - x; break;
                default: break;
            }
            shown.At(sx, sy) = stored.At(x, y);
        }
    }
    return shown;
}

// Compares as many pixels as both pictures have and does not look at their sides, so a caller has
// to check those separately. Alpha counts here, unlike in mean_difference().
int largest_difference(const Picture& a, const Picture& b)
{
    int largest = 0;
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); i++) {
        const Pixel& p = a.pixels[i];
        const Pixel& q = b.pixels[i];
        largest = std::max({largest, abs(p.r - q.r), abs(p.g - q.g), abs(p.b - q.b), abs(p.a - q.a)});
    }
    return largest;
}

double mean_difference(const Picture& a, const Picture& b)
{
    double sum = 0;
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); i++) {
        const Pixel& p = a.pixels[i];
        const Pixel& q = b.pixels[i];
        sum += abs(p.r - q.r) + abs(p.g - q.g) + abs(p.b - q.b);
    }
    // Averages over three channels of a's pixels: two pixels with channel differences summing to 6
    // give 6 / 6 = 1.
    return a.pixels.empty() ? 0 : sum / (3.0 * a.pixels.size());
}

// Takes over the profile and closes it. The first call, without a buffer, only asks for the size;
// the second fills the bytes.
static std::vector<uint8> saved(cmsHPROFILE profile)
{
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, NULL, &size);
    std::vector<uint8> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

// Type 4 is a power curve with a linear start: (a * x + b) ^ g from d upwards and c * x below,
// with the parameters in the order g, a, b, c, d. For example, 0.5 becomes about 0.214. The caller
// owns the curve.
static cmsToneCurve* srgb_curve()
{
    const cmsFloat64Number srgb[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
    return cmsBuildParametricToneCurve(NULL, 4, srgb);
}

// Takes over the curve, which serves all three channels as one object and is therefore freed once,
// after the profile is saved.
static std::vector<uint8> rgb_profile(const cmsCIExyY& white, const cmsCIExyYTRIPLE& primaries,
                                      cmsToneCurve* curve)
{
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, NULL, &size);
    std::vector<uint8> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    cmsFreeToneCurve(curve);
    return bytes;
}

std::vector<uint8> adobe_rgb_profile()
{
    cmsCIExyY d65 = {0.3127, 0.3290, 1.0};
    cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
    return rgb_profile(d65, primaries, cmsBuildGamma(NULL, 563.0 / 256.0));
}

std::vector<uint8> display_p3_profile()
{
    cmsCIExyY d65 = {0.3127, 0.3290, 1.0};
    cmsCIExyYTRIPLE primaries = {{0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}};
    return rgb_profile(d65, primaries, srgb_curve());
}

std::vector<uint8> srgb_profile()
{
    return saved(cmsCreate_sRGBProfile());
}

std::vector<uint8> profile_of_chunks(const double* c, double fileGamma)
{
    const double srgb[8] = {0.3127, 0.3290, 0.64, 0.33, 0.30, 0.60, 0.15, 0.06};
    if (c == NULL)
        c = srgb;
    cmsCIExyY white = {c[0], c[1], 1.0};
    cmsCIExyYTRIPLE primaries = {{c[2], c[3], 1.0}, {c[4], c[5], 1.0}, {c[6], c[7], 1.0}};
    // A file gamma is an encoding exponent while the profile needs the decoding one, hence the
    // inverse: 0.45455 becomes about 2.2. Zero or less selects sRGB's curve.
    return rgb_profile(white, primaries, fileGamma > 0 ? cmsBuildGamma(NULL, 1.0 / fileGamma) : srgb_curve());
}

// Inks to Lab: the square of the inks' share of white light (darker than the
// simple sum a reader without the profile works out), through sRGB.
static cmsInt32Number sample_inks(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo)
{
    double k = 1 - in[3] / 65535.0;
    cmsUInt16Number rgb[3];
    for (int i = 0; i < 3; i++) {
        // Cyan, magenta and yellow dim red, green and blue in turn, and black dims all three. Half
        // cyan without black leaves a share of 0.5, squared to 0.25, so red is 16384; half black
        // as well brings it down to 4096.
        double share = (1 - in[i] / 65535.0) * k;
        rgb[i] = (cmsUInt16Number)(share * share * 65535.0 + 0.5);
    }
    // The cargo is the sRGB to Lab transform from cmyk_profile(), which must stay open while the
    // table is sampled.
    cmsDoTransform((cmsHTRANSFORM)cargo, rgb, out, 1);
    return TRUE;
}

std::vector<uint8> cmyk_profile()
{
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(NULL);
    cmsHTRANSFORM toLab = cmsCreateTransform(srgb, TYPE_RGB_16, lab, TYPE_Lab_16, INTENT_RELATIVE_COLORIMETRIC, 0);
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(NULL);
    cmsSetProfileVersion(profile, 2.1);
    cmsSetDeviceClass(profile, cmsSigOutputClass);
    cmsSetColorSpace(profile, cmsSigCmykData);
    cmsSetPCS(profile, cmsSigLabData);
    // A table between identity curves, as the profile's tag type wants.
    cmsPipeline* pipeline = cmsPipelineAlloc(NULL, 4, 3);
    // Nine grid points for each of the four inks make 9 ^ 4 = 6561 nodes, one at every eighth of
    // an ink; colours between them are interpolated.
    cmsStage* table = cmsStageAllocCLut16bit(NULL, 9, 4, 3, NULL);
    cmsStageSampleCLut16bit(table, sample_inks, toLab, 0);
    cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(NULL, 4, NULL));
    // The pipeline owns its stages from here on, so freeing it releases the table too.
    cmsPipelineInsertStage(pipeline, cmsAT_END, table);
    cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(NULL, 3, NULL));
    // This tag maps inks to Lab for the perceptual intent, the one cmyk_converted_by_lcms() asks
    // for. With no table the other way, the profile serves as a source.
    cmsWriteTag(profile, cmsSigAToB0Tag, pipeline);
    cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    cmsPipelineFree(pipeline);
    cmsDeleteTransform(toLab);
    cmsCloseProfile(lab);
    cmsCloseProfile(srgb);
    return saved(profile);
}

Picture cmyk_converted_by_lcms(const std::vector<uint8>& inks, uint32 width, uint32 height,
                               const std::vector<uint8>& profile, bool inverted)
{
    cmsHPROFILE source = cmsOpenProfileFromMem(profile.data(), (cmsUInt32Number)profile.size());
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    // The reversed type reads 255 as no ink, so an inverted byte of 205 means the same as a plain
    // 50.
    cmsHTRANSFORM transform = cmsCreateTransform(source, inverted ? TYPE_CMYK_8_REV : TYPE_CMYK_8, srgb, TYPE_RGBA_8,
                                                 INTENT_PERCEPTUAL, 0);
    Picture converted(width, height);
    cmsDoTransform(transform, inks.data(), converted.pixels.data(), width * height);
    // The transform leaves the alpha bytes alone, so they are made opaque here.
    for (Pixel& p : converted.pixels)
        p.a = 255;
    cmsDeleteTransform(transform);
    cmsCloseProfile(srgb);
    cmsCloseProfile(source);
    return converted;
}

std::vector<uint8> gray_profile(double gamma)
{
    cmsToneCurve* curve = cmsBuildGamma(NULL, gamma);
    cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    // The profile keeps its own copy of the curve, which can therefore go before the profile is
    // saved.
    cmsFreeToneCurve(curve);
    return saved(profile);
}

Picture converted_by_lcms(const Picture& picture, const std::vector<uint8>& profile)
{
    cmsHPROFILE source = cmsOpenProfileFromMem(profile.data(), (cmsUInt32Number)profile.size());
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    bool gray = cmsGetColorSpace(source) == cmsSigGrayData;
    // Grey: the red byte of each pixel, the other three skipped.
    cmsUInt32Number input = gray ? (COLORSPACE_SH(PT_GRAY) | CHANNELS_SH(1) | BYTES_SH(1) | EXTRA_SH(3)) : TYPE_RGBA_8;
    cmsHTRANSFORM transform = cmsCreateTransform(source, input, srgb, TYPE_RGBA_8, INTENT_PERCEPTUAL,
                                                 gray ? 0 : cmsFLAGS_COPY_ALPHA);
    // Starting from a copy keeps the picture's alpha for a grey profile, where the transform does
    // not write it.
    Picture converted = picture;
    cmsDoTransform(transform, picture.pixels.data(), converted.pixels.data(), (cmsUInt32Number)picture.pixels.size());
    cmsDeleteTransform(transform);
    cmsCloseProfile(srgb);
    cmsCloseProfile(source);
    return converted;
}

}  // namespace test
