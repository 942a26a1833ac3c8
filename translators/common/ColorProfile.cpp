#include "ColorProfile.h"

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace translators {

namespace {

// Linear light in the input tables: 1.0 is kOne.
const int32 kOne = 1 << 16;
// Steps of the output table: linear light from 0 to 1 in 1/16384.
const int32 kOutputSteps = 1 << 14;
const int kOutputShift = 2;
// Batches are shared out in parts of at least this many pixels; those converted
// while the decoder goes on in larger ones, as one worker takes them in turn and
// the decoder only takes what is left when it comes to write them.
const uint64 kPixelsPerWorker = 8 * 1024;
const uint64 kPixelsPerStartedPart = 24 * 1024;

const cmsCIExyY kD65 = {0.3127, 0.3290, 1.0};

cmsHPROFILE make_srgb_primaries_profile(cmsToneCurve* curve)
{
    cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* curves[3] = {curve, curve, curve};
    return cmsCreateRGBProfile(&kD65, &primaries, curves);
}

cmsToneCurve* make_srgb_curve()
{
    const cmsFloat64Number parameters[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
    return cmsBuildParametricToneCurve(nullptr, 4, parameters);
}

// Linear light with sRGB's primaries and white: where the tables meet.
cmsHPROFILE make_linear_srgb_profile()
{
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    if (linear == nullptr)
        return nullptr;
    cmsHPROFILE profile = make_srgb_primaries_profile(linear);
    cmsFreeToneCurve(linear);
    return profile;
}

// Closes a profile when it goes out of scope.
struct ProfileCloser {
    cmsHPROFILE profile;
    ~ProfileCloser()
    {
        if (profile != nullptr)
            cmsCloseProfile(profile);
    }
};

bool is_chromaticity(double x, double y)
{
    return x > 0 && x < 1 && y > 0 && y < 1 && x + y <= 1;
}

bool chromaticities_are_sound(const Chromaticities& c)
{
    return is_chromaticity(c.whiteX, c.whiteY) && is_chromaticity(c.redX, c.redY) && is_chromaticity(c.greenX, c.greenY)
           && is_chromaticity(c.blueX, c.blueY);
}

struct CodePointPrimaries {
    uint16 code;
    Chromaticities chromaticities;
};

// ITU-T H.273's colour primaries that pictures are made in.
const CodePointPrimaries kCodePointPrimaries[] = {
    {1, {0.3127, 0.3290, 0.640, 0.330, 0.300, 0.600, 0.150, 0.060}},   // BT.709, sRGB
    {4, {0.3100, 0.3160, 0.670, 0.330, 0.210, 0.710, 0.140, 0.080}},   // BT.470 M
    {5, {0.3127, 0.3290, 0.640, 0.330, 0.290, 0.600, 0.150, 0.060}},   // BT.470 B, G
    {6, {0.3127, 0.3290, 0.630, 0.340, 0.310, 0.595, 0.155, 0.070}},   // SMPTE 170M
    {7, {0.3127, 0.3290, 0.630, 0.340, 0.310, 0.595, 0.155, 0.070}},   // SMPTE 240M
    {8, {0.3100, 0.3160, 0.681, 0.319, 0.243, 0.692, 0.145, 0.049}},   // generic film
    {9, {0.3127, 0.3290, 0.708, 0.292, 0.170, 0.797, 0.131, 0.046}},   // BT.2020
    {11, {0.3140, 0.3510, 0.680, 0.320, 0.265, 0.690, 0.150, 0.060}},  // DCI-P3
    {12, {0.3127, 0.3290, 0.680, 0.320, 0.265, 0.690, 0.150, 0.060}},  // Display P3
    {22, {0.3127, 0.3290, 0.630, 0.340, 0.295, 0.605, 0.155, 0.077}},  // EBU Tech 3213
};

enum class Transfer {
    kSRGB,
    kGamma22,
    kGamma28,
    kLinear,
    kNone  // not converted
};

Transfer transfer_for(uint16 code)
{
    switch (code) {
        case 1:
        case 2:
        case 6:
        case 7:
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            return Transfer::kSRGB;
        case 4:
            return Transfer::kGamma22;
        case 5:
            return Transfer::kGamma28;
        case 8:
            return Transfer::kLinear;
        default:
            return Transfer::kNone;
    }
}

cmsToneCurve* make_curve(Transfer transfer)
{
    switch (transfer) {
        case Transfer::kSRGB:
            return make_srgb_curve();
        case Transfer::kGamma22:
            return cmsBuildGamma(nullptr, 2.2);
        case Transfer::kGamma28:
            return cmsBuildGamma(nullptr, 2.8);
        case Transfer::kLinear:
            return cmsBuildGamma(nullptr, 1.0);
        default:
            return nullptr;
    }
}

cmsHPROFILE make_rgb_profile(const Chromaticities& c, cmsToneCurve* curve)
{
    cmsCIExyY white = {c.whiteX, c.whiteY, 1.0};
    cmsCIExyYTRIPLE primaries = {{c.redX, c.redY, 1.0}, {c.greenX, c.greenY, 1.0}, {c.blueX, c.blueY, 1.0}};
    cmsToneCurve* curves[3] = {curve, curve, curve};
    return cmsCreateRGBProfile(&white, &primaries, curves);
}

// A grey value for a format with one channel followed by three bytes it skips: the
// blue byte of a BGRA pixel, which a grey picture has equal to the others.
const cmsUInt32Number kGrayInBGRA = COLORSPACE_SH(PT_GRAY) | CHANNELS_SH(1) | BYTES_SH(1) | EXTRA_SH(3);

// Colours every profile is checked on: a grid through the cube and every grey.
std::vector<uint8> probe_pixels()
{
    std::vector<uint8> pixels;
    for (int b = 0; b < 256; b += 17)
        for (int g = 0; g < 256; g += 17)
            for (int r = 0; r < 256; r += 17)
                pixels.insert(pixels.end(), {(uint8)b, (uint8)g, (uint8)r, 255});
    for (int v = 0; v < 256; v++)
        pixels.insert(pixels.end(), {(uint8)v, (uint8)v, (uint8)v, (uint8)(255 - v)});
    return pixels;
}

inline uint32 output_index(int32 linear)
{
    linear = linear < 0 ? 0 : (linear > kOne ? kOne : linear);
    return (uint32)(linear + (1 << (kOutputShift - 1))) >> kOutputShift;
}

#if defined(__SSE2__)
// The same sums and rounding as output_index, four pixels at a time: each table
// entry is four lanes (blue, green, red, unused), the sums are clamped as 16-bit
// lanes.
uint32 convert_quads_sse2(uint8* p, uint32 width, const int32* tables, const uint8* out)
{
    const __m128i* blue = (const __m128i*)tables;
    const __m128i* green = blue + 256;
    const __m128i* red = blue + 512;
    const __m128i rounding = _mm_set1_epi32(1 << (kOutputShift - 1));
    const __m128i zero = _mm_setzero_si128();
    const __m128i top = _mm_set1_epi16((short)kOutputSteps);
    alignas(16) uint16 index[16];
    uint32 x = 0;
    for (; x + 4 <= width; x += 4, p += 16) {
        __m128i a = _mm_add_epi32(_mm_add_epi32(blue[p[0]], green[p[1]]), red[p[2]]);
        __m128i b = _mm_add_epi32(_mm_add_epi32(blue[p[4]], green[p[5]]), red[p[6]]);
        __m128i c = _mm_add_epi32(_mm_add_epi32(blue[p[8]], green[p[9]]), red[p[10]]);
        __m128i d = _mm_add_epi32(_mm_add_epi32(blue[p[12]], green[p[13]]), red[p[14]]);
        a = _mm_srai_epi32(_mm_add_epi32(a, rounding), kOutputShift);
        b = _mm_srai_epi32(_mm_add_epi32(b, rounding), kOutputShift);
        c = _mm_srai_epi32(_mm_add_epi32(c, rounding), kOutputShift);
        d = _mm_srai_epi32(_mm_add_epi32(d, rounding), kOutputShift);
        _mm_store_si128((__m128i*)index, _mm_min_epi16(_mm_max_epi16(_mm_packs_epi32(a, b), zero), top));
        _mm_store_si128((__m128i*)(index + 8), _mm_min_epi16(_mm_max_epi16(_mm_packs_epi32(c, d), zero), top));
        for (int i = 0; i < 16; i += 4) {
            p[i] = out[index[i]];
            p[i + 1] = out[index[i + 1]];
            p[i + 2] = out[index[i + 2]];
        }
    }
    return x;
}
#endif

// sRGB's 8-bit value of linear light in steps of 1/kOutputSteps. It is the same
// for every profile, so it is made once.
std::vector<uint8> make_output_table()
{
    cmsHPROFILE linear = make_linear_srgb_profile();
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    ProfileCloser linearCloser = {linear};
    ProfileCloser srgbCloser = {srgb};
    if (linear == nullptr || srgb == nullptr)
        return {};
    cmsHTRANSFORM toSRGB =
        cmsCreateTransform(linear, TYPE_RGB_FLT, srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
    if (toSRGB == nullptr)
        return {};
    std::vector<float> steps((size_t)(kOutputSteps + 1) * 3);
    for (int32 i = 0; i <= kOutputSteps; i++)
        steps[i * 3] = steps[i * 3 + 1] = steps[i * 3 + 2] = (float)i / kOutputSteps;
    std::vector<uint8> encoded((size_t)(kOutputSteps + 1) * 3);
    cmsDoTransform(toSRGB, steps.data(), encoded.data(), kOutputSteps + 1);
    cmsDeleteTransform(toSRGB);
    std::vector<uint8> table(kOutputSteps + 1);
    for (int32 i = 0; i <= kOutputSteps; i++)
        table[i] = encoded[i * 3];
    return table;
}

const std::vector<uint8>& output_table()
{
    static const std::vector<uint8> table = make_output_table();
    return table;
}

// How many parts a batch is shared out in: one for each pixelsPerPart pixels, as
// many as the workers run at once.
int parts_for(uint32 width, uint32 rowCount, uint64 pixelsPerPart)
{
    uint64 pixels = (uint64)width * rowCount;
    return (int)std::min<uint64>((uint64)ConversionWorkers::Shared().Parallelism(), pixels / pixelsPerPart);
}

}  // namespace

ColorProfile::ColorProfile() : fTransform(nullptr), fPixels(ProfilePixels::kBGRA), fInputChannels(3), fUseTables(false)
{
}

ColorProfile::~ColorProfile()
{
    if (fTransform != nullptr)
        cmsDeleteTransform((cmsHTRANSFORM)fTransform);
}

std::unique_ptr<ColorProfile> ColorProfile::FromICC(const void* data, size_t size, ProfilePixels pixels)
{
    if (data == nullptr || size < 128 || size > 0xFFFFFFFFu)
        return nullptr;
    cmsHPROFILE profile = cmsOpenProfileFromMem(data, (cmsUInt32Number)size);
    if (profile == nullptr)
        return nullptr;
    ProfileCloser closer = {profile};
    return FromProfile(profile, pixels);
}

std::unique_ptr<ColorProfile> ColorProfile::FromChromaticities(const Chromaticities* chromaticities, double fileGamma)
{
    static const Chromaticities kSRGB = kCodePointPrimaries[0].chromaticities;
    const Chromaticities& c = chromaticities != nullptr ? *chromaticities : kSRGB;
    if (!chromaticities_are_sound(c) || fileGamma < 0 || fileGamma > 10 || (fileGamma > 0 && fileGamma < 0.01))
        return nullptr;
    if (chromaticities == nullptr && fileGamma == 0)
        return nullptr;
    cmsToneCurve* curve = fileGamma > 0 ? cmsBuildGamma(nullptr, 1.0 / fileGamma) : make_srgb_curve();
    if (curve == nullptr)
        return nullptr;
    cmsHPROFILE profile = make_rgb_profile(c, curve);
    cmsFreeToneCurve(curve);
    if (profile == nullptr)
        return nullptr;
    ProfileCloser closer = {profile};
    return FromProfile(profile, ProfilePixels::kBGRA);
}

std::unique_ptr<ColorProfile> ColorProfile::FromCodePoints(uint16 primaries, uint16 transfer)
{
    Transfer curveKind = transfer_for(transfer);
    if (curveKind == Transfer::kNone)
        return nullptr;
    if (primaries == 2)
        primaries = 1;  // unspecified: as BT.709
    const CodePointPrimaries* found = nullptr;
    for (const CodePointPrimaries& entry : kCodePointPrimaries) {
        if (entry.code == primaries)
            found = &entry;
    }
    if (found == nullptr || (primaries == 1 && curveKind == Transfer::kSRGB))
        return nullptr;
    cmsToneCurve* curve = make_curve(curveKind);
    if (curve == nullptr)
        return nullptr;
    cmsHPROFILE profile = make_rgb_profile(found->chromaticities, curve);
    cmsFreeToneCurve(curve);
    if (profile == nullptr)
        return nullptr;
    ProfileCloser closer = {profile};
    return FromProfile(profile, ProfilePixels::kBGRA);
}

std::unique_ptr<ColorProfile> ColorProfile::FromProfile(void* profile, ProfilePixels pixels)
{
    std::unique_ptr<ColorProfile> converter(new ColorProfile);
    if (!converter->MakeTransform(profile, pixels))
        return nullptr;
    if (pixels == ProfilePixels::kBGRA) {
        if (cmsIsMatrixShaper((cmsHPROFILE)profile) && converter->MakeTables(profile))
            converter->fUseTables = converter->LargestDifference(false) <= 1;
        // An sRGB profile, or one that is sRGB to the level: nothing to convert.
        if (converter->LargestDifference(true) <= 1)
            return nullptr;
    }
    return converter;
}

bool ColorProfile::MakeTransform(void* profile, ProfilePixels pixels)
{
    // Little CMS hands over the signatures a file holds, known or not, so they are
    // kept as numbers: an enumeration variable may not hold an unknown one.
    uint32 space = (uint32)cmsGetColorSpace((cmsHPROFILE)profile);
    uint32 kind = (uint32)cmsGetDeviceClass((cmsHPROFILE)profile);
    if (kind != cmsSigInputClass && kind != cmsSigDisplayClass && kind != cmsSigOutputClass
        && kind != cmsSigColorSpaceClass)
        return false;

    cmsUInt32Number inputFormat;
    cmsUInt32Number flags = cmsFLAGS_NOCACHE;
    if (pixels == ProfilePixels::kBGRA && space == cmsSigRgbData) {
        inputFormat = TYPE_BGRA_8;
        flags |= cmsFLAGS_COPY_ALPHA;
        fInputChannels = 3;
    } else if (pixels == ProfilePixels::kBGRA && space == cmsSigGrayData) {
        inputFormat = kGrayInBGRA;  // the alpha byte is left as it is
        fInputChannels = 1;
    } else if (pixels != ProfilePixels::kBGRA && space == cmsSigCmykData) {
        inputFormat = pixels == ProfilePixels::kInvertedCMYK ? TYPE_CMYK_8_REV : TYPE_CMYK_8;
        fInputChannels = 4;
    } else {
        return false;
    }

    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    if (srgb == nullptr)
        return false;
    ProfileCloser closer = {srgb};
    fTransform = cmsCreateTransform((cmsHPROFILE)profile, inputFormat, srgb, TYPE_BGRA_8, INTENT_PERCEPTUAL, flags);
    fPixels = pixels;
    return fTransform != nullptr;
}

// The tables of a profile of curves and a matrix. Such a profile takes each
// channel through its curve and then mixes the three linearly, so the linear light
// of a colour is the sum of what each channel's value gives on its own (less the
// black that every channel's table counts again).
bool ColorProfile::MakeTables(void* profile)
{
    const std::vector<uint8>& outputTable = output_table();
    cmsHPROFILE linear = make_linear_srgb_profile();
    ProfileCloser linearCloser = {linear};
    if (linear == nullptr || outputTable.empty())
        return false;

    bool gray = fInputChannels == 1;
    // Optimising a transform into floats finds nothing that changes its results,
    // and looking costs more than the tables: it is made without.
    cmsHTRANSFORM toLinear =
        cmsCreateTransform((cmsHPROFILE)profile, gray ? TYPE_GRAY_8 : TYPE_RGB_8, linear, TYPE_RGB_FLT,
                           INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE);
    if (toLinear == nullptr)
        return false;
    // One value of one channel at a time, the others black; RGB order for Little CMS.
    int channels = gray ? 1 : 3;
    std::vector<uint8> probes((size_t)channels * 256 * channels, 0);
    for (int channel = 0; channel < channels; channel++)
        for (int v = 0; v < 256; v++)
            probes[((size_t)channel * 256 + v) * channels + channel] = (uint8)v;
    std::vector<float> light((size_t)channels * 256 * 3);
    cmsDoTransform(toLinear, probes.data(), light.data(), (cmsUInt32Number)channels * 256);
    float black[3];
    uint8 zero[3] = {0, 0, 0};
    cmsDoTransform(toLinear, zero, black, 1);
    cmsDeleteTransform(toLinear);

    // Table i is of the BGRA byte i; Little CMS's channel 0 is red.
    fInputTables.assign((size_t)channels * 256 * 4, 0);
    for (int channel = 0; channel < channels; channel++) {
        int table = gray ? 0 : 2 - channel;
        for (int v = 0; v < 256; v++) {
            const float* rgb = &light[((size_t)channel * 256 + v) * 3];
            int32* entry = &fInputTables[((size_t)table * 256 + v) * 4];
            for (int out = 0; out < 3; out++) {
                double value = rgb[2 - out] - (channel == 0 && !gray ? 2.0 * black[2 - out] : 0.0);
                value = std::max(-4.0, std::min(4.0, value));
                entry[out] = (int32)std::lround(value * kOne);
            }
        }
    }
    fOutputTable = outputTable;
    return true;
}

// The largest difference a channel shows over the probe colours: between the
// tables and Little CMS's transform, or between the conversion and no conversion.
uint32 ColorProfile::LargestDifference(bool fromIdentity) const
{
    std::vector<uint8> original = probe_pixels();
    std::vector<uint8> converted = original;
    uint32 count = (uint32)(original.size() / 4);
    if (fromIdentity) {
        ConvertSpan(converted.data(), count, 1, 0);
    } else {
        std::vector<uint8> fromTables = original;
        ConvertWithTables(fromTables.data(), count);
        ConvertWithTransform(converted.data(), count);
        original = fromTables;
    }
    // A grey profile reads one channel: only greys tell.
    size_t first = fInputChannels == 1 ? original.size() - 256 * 4 : 0;
    uint32 largest = 0;
    for (size_t i = first; i < original.size(); i++)
        largest = std::max(largest, (uint32)std::abs((int)original[i] - (int)converted[i]));
    return largest;
}

void ColorProfile::ConvertWithTables(uint8* p, uint32 width) const
{
    const int32* tables = fInputTables.data();
    const uint8* out = fOutputTable.data();
    if (fInputChannels == 1) {
        for (uint32 x = 0; x < width; x++, p += 4) {
            const int32* v = tables + (size_t)p[0] * 4;
            p[0] = out[output_index(v[0])];
            p[1] = out[output_index(v[1])];
            p[2] = out[output_index(v[2])];
        }
        return;
    }
    const int32* blueTable = tables;
    const int32* greenTable = tables + 256 * 4;
    const int32* redTable = tables + 2 * 256 * 4;
    uint32 x = 0;
#if defined(__SSE2__)
    x = convert_quads_sse2(p, width, tables, out);
    p += (size_t)x * 4;
#endif
    for (; x < width; x++, p += 4) {
        const int32* b = blueTable + (size_t)p[0] * 4;
        const int32* g = greenTable + (size_t)p[1] * 4;
        const int32* r = redTable + (size_t)p[2] * 4;
        int32 blue = b[0] + g[0] + r[0];
        int32 green = b[1] + g[1] + r[1];
        int32 red = b[2] + g[2] + r[2];
        p[0] = out[output_index(blue)];
        p[1] = out[output_index(green)];
        p[2] = out[output_index(red)];
    }
}

void ColorProfile::ConvertWithTransform(uint8* p, uint32 width) const
{
    cmsDoTransform((cmsHTRANSFORM)fTransform, p, p, width);
    if (fPixels != ProfilePixels::kBGRA) {
        for (uint32 x = 0; x < width; x++)
            p[x * 4 + 3] = 255;
    }
}

void ColorProfile::ConvertSpan(uint8* rows, uint32 width, uint32 rowCount, size_t stride) const
{
    for (uint32 y = 0; y < rowCount; y++) {
        uint8* row = rows + y * stride;
        if (fUseTables)
            ConvertWithTables(row, width);
        else
            ConvertWithTransform(row, width);
    }
}

// A batch of as many rows as parts or more is shared out by rows, a smaller one by
// columns.
void ColorProfile::ConvertPart(int part, int parts, uint8* rows, uint32 width, uint32 rowCount, size_t stride) const
{
    if (rowCount >= (uint32)parts) {
        uint32 first = (uint32)((uint64)rowCount * part / parts);
        uint32 last = (uint32)((uint64)rowCount * (part + 1) / parts);
        ConvertSpan(rows + first * stride, width, last - first, stride);
        return;
    }
    uint32 first = (uint32)((uint64)width * part / parts);
    uint32 last = (uint32)((uint64)width * (part + 1) / parts);
    for (uint32 y = 0; y < rowCount; y++)
        ConvertSpan(rows + y * stride + (size_t)first * 4, last - first, 1, 0);
}

void ColorProfile::ConvertRows(uint8* rows, uint32 width, uint32 rowCount, size_t stride) const
{
    if (width == 0 || rowCount == 0)
        return;
    if (stride == 0)
        stride = (size_t)width * 4;
    int parts = parts_for(width, rowCount, kPixelsPerWorker);
    if (parts <= 1) {
        ConvertSpan(rows, width, rowCount, stride);
        return;
    }
    ConversionWorkers::Shared().Run(parts, [&](int part) { ConvertPart(part, parts, rows, width, rowCount, stride); });
}

ConversionWorkers::Ticket ColorProfile::StartConvertingRows(uint8* rows, uint32 width, uint32 rowCount,
                                                            size_t stride) const
{
    if (width == 0 || rowCount == 0)
        return nullptr;
    if (stride == 0)
        stride = (size_t)width * 4;
    int parts = std::max(1, parts_for(width, rowCount, kPixelsPerStartedPart));
    return ConversionWorkers::Shared().Start(parts, [this, parts, rows, width, rowCount, stride](int part) {
        ConvertPart(part, parts, rows, width, rowCount, stride);
    });
}

void ColorProfile::ConvertColors(rgb_color* colors, int32 count) const
{
    if (fPixels != ProfilePixels::kBGRA || count <= 0)
        return;
    std::vector<uint8> pixels((size_t)count * 4);
    for (int32 i = 0; i < count; i++) {
        pixels[i * 4] = colors[i].blue;
        pixels[i * 4 + 1] = colors[i].green;
        pixels[i * 4 + 2] = colors[i].red;
        pixels[i * 4 + 3] = colors[i].alpha;
    }
    ConvertSpan(pixels.data(), (uint32)count, 1, 0);
    for (int32 i = 0; i < count; i++) {
        colors[i].blue = pixels[i * 4];
        colors[i].green = pixels[i * 4 + 1];
        colors[i].red = pixels[i * 4 + 2];
    }
}

}  // namespace translators
