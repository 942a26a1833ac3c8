/*
 * Builds a colour profile from the input bytes in one of three ways and converts the same pixels
 * with it twice, once directly and once through the shared workers. Both results must match, and
 * the alpha must follow the rule for the profile's layout; a mismatch aborts, so the fuzzer
 * records a crash. Values are taken from the input in sequence, so adding or moving a draw changes
 * what saved inputs mean.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "ColorProfile.h"
#include "FuzzEntries.h"
#include "FuzzInput.h"

using translators::Chromaticities;
using translators::ColorProfile;
using translators::ProfilePixels;

namespace {

// kSourceCount bounds the draw in TakeProfile, so a new source goes before it; without a case of
// its own it would run as kCodePoints.
enum Source { kICC, kChromaticities, kCodePoints, kSourceCount };

const ProfilePixels kLayouts[] = {ProfilePixels::kBGRA, ProfilePixels::kCMYK, ProfilePixels::kInvertedCMYK};

// Chromaticities are mostly sound numbers in thousandths, now and then any double.
double TakeCoordinate(FuzzInput& input)
{
    if (input.TakeBelow(8) != 0)
        return input.TakeBelow(1001) / 1000.0;
    // Eight raw bytes become the bits of the double, which reaches NaN, infinities and negative
    // values that the 0 to 1 range above cannot give.
    double value = 0;
    uint64_t bits = input.Take<uint64_t>();
    memcpy(&value, &bits, sizeof(value));
    return value;
}

// Only the ICC case sets *pixels; the other two leave the caller's value, so the caller has to
// start it at kBGRA.
std::unique_ptr<ColorProfile> TakeProfile(FuzzInput& input, ProfilePixels* pixels)
{
    switch (input.TakeBelow(kSourceCount)) {
        case kICC: {
            *pixels = kLayouts[input.TakeBelow(3)];
            size_t length = 0;
            // FromICC gets the length that TakeBytes reports, not the one asked for.
            const uint8_t* bytes = input.TakeBytes(input.Take<uint16_t>(), &length);
            return ColorProfile::FromICC(bytes, length, *pixels);
        }
        case kChromaticities: {
            Chromaticities c;
            double* fields[] = {&c.whiteX, &c.whiteY, &c.redX, &c.redY, &c.greenX, &c.greenY, &c.blueX, &c.blueY};
            for (double* field : fields)
                *field = TakeCoordinate(input);
            bool hasChromaticities = input.TakeBool();
            double gamma = input.TakeBool() ? TakeCoordinate(input) : 0;
            return ColorProfile::FromChromaticities(hasChromaticities ? &c : nullptr, gamma);
        }
        default: {
            uint16_t primaries = input.Take<uint8_t>();
            uint16_t transfer = input.Take<uint8_t>();
            return ColorProfile::FromCodePoints(primaries, transfer);
        }
    }
}

void Fail(const char* what)
{
    fprintf(stderr, "%s\n", what);
    abort();
}

// BGRA rows keep their alpha; CMYK rows become opaque BGRA.
void CheckAlpha(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after, ProfilePixels pixels,
                uint32_t width, uint32_t rows, size_t stride)
{
    for (uint32_t y = 0; y < rows; y++) {
        for (uint32_t x = 0; x < width; x++) {
            size_t at = y * stride + x * 4 + 3;
            uint8_t expected = pixels == ProfilePixels::kBGRA ? before[at] : 255;
            if (after[at] != expected)
                Fail("a colour conversion changed the alpha it should keep");
        }
    }
}

}  // namespace

int FuzzColorProfile(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    ProfilePixels pixels = ProfilePixels::kBGRA;
    std::unique_ptr<ColorProfile> profile = TakeProfile(input, &pixels);
    if (profile == nullptr)
        return 0;
    if (profile->Pixels() != pixels)
        Fail("a profile converts other pixels than it was made for");

    // Rows a little apart, as a bitmap's padded rows are; enough pixels now and then
    // for the conversion to be shared among the workers.
    uint32_t width = 1 + input.TakeBelow(input.TakeBelow(8) == 0 ? 4096 : 64);
    uint32_t rows = 1 + input.TakeBelow(16);
    // Padding of 0, 4 or 8 bytes: a width of 10 gives a stride of 40, 44 or 48.
    size_t stride = size_t(width) * 4 + input.TakeBelow(3) * 4;
    std::vector<uint8_t> before = input.TakeFilled(stride * rows);

    std::vector<uint8_t> converted = before;
    profile->ConvertRows(converted.data(), width, rows, stride);
    CheckAlpha(before, converted, pixels, width, rows, stride);

    std::vector<uint8_t> started = before;
    ConversionWorkers::Shared().Finish(profile->StartConvertingRows(started.data(), width, rows, stride));
    for (uint32_t y = 0; y < rows; y++) {
        if (memcmp(&started[y * stride], &converted[y * stride], size_t(width) * 4) != 0)
            Fail("rows converted on the workers differ from rows converted at once");
    }

    if (pixels == ProfilePixels::kBGRA) {
        // Colours beyond a small picture stay zero: a single pixel without padding fills one entry
        // and leaves 255. The count drawn below runs from 0 to 256.
        rgb_color palette[256] = {};
        memcpy(palette, before.data(), std::min(sizeof(palette), before.size()));
        profile->ConvertColors(palette, int32(input.TakeBelow(257)));
    }
    return 0;
}
