// ColorProfile: converting decoded pixels to sRGB with Little CMS.
//
// A decoder makes one from what its file says about its colours (an embedded ICC
// profile, PNG's chromaticities and gamma, or the colour code points that AV1 and
// HEVC pictures carry) and converts each batch of rows in place, just before it
// writes them, so the picture still streams. The factories give nullptr when there is
// nothing to do: the colours are sRGB already (within a level), or the description
// is broken, or it is of a colour space the decoder's pixels are not in; the decoder
// then delivers the pixels as they are.
//
// Profiles made of curves and a matrix (nearly every photograph's: Adobe RGB,
// Display P3, ProPhoto, and all those built here from chunks or code points) go
// through tables that Little CMS fills when the profile is made, and that are held
// against Little CMS's own transform then (at most one level a channel apart, or
// the transform is used instead). Every other profile goes through Little CMS's
// transform. Large batches are shared out among a few worker threads; a decoder
// that would rather decode on meanwhile starts a batch's conversion on them and
// finishes it when it comes to write the batch.
//
// A ColorProfile is made and used by one decoder; converting does not change it, so
// several threads may convert with one at once.
#pragma once

#include <memory>
#include <vector>

#include "ConversionWorkers.h"
#include "GraphicsDefs.h"
#include "SupportDefs.h"

namespace translators {

// The setting every reader of colour descriptions has (bool, on by default).
#define kConvertProfilesField "convert_profiles"
#define kConvertProfilesLabel "Convert embedded colour profiles to sRGB"

// Profiles embedded in files are a few kilobytes; none is read beyond this.
constexpr size_t kMaxProfileBytes = 16u << 20;

// How the pixels handed to ConvertRows are laid out. BGRA rows keep their alpha;
// CMYK rows (4 bytes, C M Y K) become BGRA with alpha 255. Adobe's CMYK JPEG files
// store the inks inverted (255 is no ink).
enum class ProfilePixels { kBGRA, kCMYK, kInvertedCMYK };

// CIE xy chromaticities of a white point and three primaries.
struct Chromaticities {
    double whiteX, whiteY;
    double redX, redY;
    double greenX, greenY;
    double blueX, blueY;
};

class ColorProfile {
public:
    ~ColorProfile();

    // An ICC profile's bytes: RGB and grey profiles for kBGRA pixels, CMYK ones for
    // the CMYK layouts.
    static std::unique_ptr<ColorProfile> FromICC(const void* data, size_t size,
                                                 ProfilePixels pixels = ProfilePixels::kBGRA);
    // PNG's cHRM (nullptr without one: sRGB's primaries) and gAMA (the file gamma, as
    // 0.45455 for a 2.2 exponent; 0 without one: sRGB's curve).
    static std::unique_ptr<ColorProfile> FromChromaticities(const Chromaticities* chromaticities, double fileGamma);
    // The colour primaries and transfer characteristics code points of ITU-T H.273.
    // Transfers of the BT.709 family are shown as sRGB, as video is; high dynamic
    // range transfers (PQ, HLG) are not converted.
    static std::unique_ptr<ColorProfile> FromCodePoints(uint16 primaries, uint16 transfer);

    ProfilePixels Pixels() const { return fPixels; }

    // rowCount rows of width pixels, stride bytes apart, converted in place.
    void ConvertRows(uint8* rows, uint32 width, uint32 rowCount, size_t stride) const;
    // The same on the conversion workers, returning at once: the rows are converted
    // when ConversionWorkers::Shared().Finish(ticket) returns, and they and this
    // profile stay until then.
    ConversionWorkers::Ticket StartConvertingRows(uint8* rows, uint32 width, uint32 rowCount, size_t stride) const;
    // Palette entries (kBGRA profiles only), alpha kept.
    void ConvertColors(rgb_color* colors, int32 count) const;

private:
    ColorProfile();

    static std::unique_ptr<ColorProfile> FromProfile(void* profile, ProfilePixels pixels);
    bool MakeTransform(void* profile, ProfilePixels pixels);
    bool MakeTables(void* profile);
    uint32 LargestDifference(bool fromIdentity) const;
    void ConvertSpan(uint8* rows, uint32 width, uint32 rowCount, size_t stride) const;
    void ConvertPart(int part, int parts, uint8* rows, uint32 width, uint32 rowCount, size_t stride) const;
    void ConvertWithTables(uint8* pixels, uint32 width) const;
    void ConvertWithTransform(uint8* pixels, uint32 width) const;

    void* fTransform;  // Little CMS's cmsHTRANSFORM
    ProfilePixels fPixels;
    int fInputChannels;  // 1 for grey profiles, else 3
    bool fUseTables;
    // Linear light (1.0 is 1 << 16) that each 8-bit value of each input channel adds
    // to blue, green and red (and a fourth, unused), channel by channel.
    std::vector<int32> fInputTables;
    // sRGB's 8-bit value of linear light in steps of 1/16384.
    std::vector<uint8> fOutputTable;
};

}  // namespace translators
