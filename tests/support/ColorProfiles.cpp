/*
 * Builds ICC profiles in memory with Little CMS and converts pictures to sRGB with the library's
 * own transforms. The RGB builders turn a white point, primaries and one tone curve into bytes
 * through rgb_profile, and each builder ends in saved, which serialises the profile and closes its
 * handle. The two converters go the other way: they open such bytes, make a transform to sRGB, run
 * it over all pixels at once and release the transform before the profiles. No state is shared
 * between calls.
 */
#include "ColorProfiles.h"

#include <lcms2.h>

namespace test {

namespace {

// Takes over the handle: the profile is closed here, so callers must not use or close it
// afterwards.
std::vector<uint8> saved(cmsHPROFILE profile)
{
    cmsUInt32Number size = 0;
    // With no buffer, the call only reports the size needed; the second call fills a buffer of
    // that length.
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<uint8> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

cmsToneCurve* srgb_curve()
{
    // Parameters g, a, b, c, d of parametric type 4: (a*x + b)^g from d upwards, c*x below it. At
    // x = 0.04045 the straight part gives 0.04045 / 12.92, about 0.00313, where the two parts
    // meet.
    const cmsFloat64Number srgb[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
    return cmsBuildParametricToneCurve(nullptr, 4, srgb);
}

// Takes over curve as well: the profile keeps its own copy, so the one curve serves all three
// channels and is freed once.
std::vector<uint8> rgb_profile(const cmsCIExyY& white, const cmsCIExyYTRIPLE& primaries, cmsToneCurve* curve)
{
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    return saved(profile);
}

}  // namespace

std::vector<uint8> adobe_rgb_profile()
{
    cmsCIExyY d65 = {0.3127, 0.3290, 1.0};
    cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
    return rgb_profile(d65, primaries, cmsBuildGamma(nullptr, 563.0 / 256.0));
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
    if (c == nullptr)
        c = srgb;
    cmsCIExyY white = {c[0], c[1], 1.0};
    cmsCIExyYTRIPLE primaries = {{c[2], c[3], 1.0}, {c[4], c[5], 1.0}, {c[6], c[7], 1.0}};
    // A file gamma is the encoding exponent, so the profile's curve takes its inverse: 0.45455
    // gives about 2.2. Zero or less selects the sRGB curve.
    return rgb_profile(white, primaries, fileGamma > 0 ? cmsBuildGamma(nullptr, 1.0 / fileGamma) : srgb_curve());
}

namespace {

// Inks to Lab: the square of the inks' share of white light (darker than the
// simple sum a reader without the profile works out), through sRGB.
cmsInt32Number sample_inks(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo)
{
    double k = 1 - in[3] / 65535.0;
    cmsUInt16Number rgb[3];
    for (int i = 0; i < 3; i++) {
        double share = (1 - in[i] / 65535.0) * k;
        // Half ink without black leaves a share of 0.5, squared to 0.25, about 16384 of 65535.
        // Full black makes the share 0 whatever the other inks are.
        rgb[i] = (cmsUInt16Number)(share * share * 65535.0 + 0.5);
    }
    cmsDoTransform((cmsHTRANSFORM)cargo, rgb, out, 1);
    return TRUE;
}

}  // namespace

std::vector<uint8> cmyk_profile()
{
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM toLab = cmsCreateTransform(srgb, TYPE_RGB_16, lab, TYPE_Lab_16, INTENT_RELATIVE_COLORIMETRIC, 0);
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    // A version below 4 has Little CMS store the AToB0 table as a 16-bit lookup table.
    cmsSetProfileVersion(profile, 2.1);
    cmsSetDeviceClass(profile, cmsSigOutputClass);
    cmsSetColorSpace(profile, cmsSigCmykData);
    cmsSetPCS(profile, cmsSigLabData);
    // A table between identity curves, as the profile's tag type wants.
    cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, 4, 3);
    // Nine grid points for each of four inks, 6561 nodes in all, with three Lab values at each.
    cmsStage* table = cmsStageAllocCLut16bit(nullptr, 9, 4, 3, nullptr);
    // Sampling calls sample_inks with toLab as its cargo, so the transform must live until this
    // returns.
    cmsStageSampleCLut16bit(table, sample_inks, toLab, 0);
    // The pipeline owns the stages inserted into it, so freeing it below frees the table too.
    cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 4, nullptr));
    cmsPipelineInsertStage(pipeline, cmsAT_END, table);
    cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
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
    cmsHTRANSFORM transform =
        cmsCreateTransform(source, inverted ? TYPE_CMYK_8_REV : TYPE_CMYK_8, srgb, TYPE_RGBA_8, INTENT_PERCEPTUAL, 0);
    Picture converted(width, height);
    cmsDoTransform(transform, inks.data(), converted.pixels.data(), width * height);
    for (Pixel& p : converted.pixels)
        p.a = 255;
    cmsDeleteTransform(transform);
    cmsCloseProfile(srgb);
    cmsCloseProfile(source);
    return converted;
}

std::vector<uint8> gray_profile(double gamma)
{
    cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
    cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), curve);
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
    cmsHTRANSFORM transform =
        cmsCreateTransform(source, input, srgb, TYPE_RGBA_8, INTENT_PERCEPTUAL, gray ? 0 : cmsFLAGS_COPY_ALPHA);
    Picture converted = picture;
    cmsDoTransform(transform, picture.pixels.data(), converted.pixels.data(), (cmsUInt32Number)picture.pixels.size());
    cmsDeleteTransform(transform);
    cmsCloseProfile(srgb);
    cmsCloseProfile(source);
    return converted;
}

}  // namespace test
