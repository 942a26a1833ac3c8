// ICC profiles made by Little CMS, and pictures converted by it on its own: the
// references that colour management is held to.
#pragma once

#include <vector>

#include "Picture.h"

namespace test {

// ICC profiles made by Little CMS: Adobe RGB (1998), Display P3, sRGB itself, the
// profile that PNG's chromaticities (white, red, green, blue; nullptr for sRGB's) and
// file gamma describe, and a CMYK profile of a simple ink model.
std::vector<uint8> adobe_rgb_profile();
std::vector<uint8> display_p3_profile();
std::vector<uint8> srgb_profile();
std::vector<uint8> profile_of_chunks(const double* chromaticities, double fileGamma);
std::vector<uint8> cmyk_profile();
std::vector<uint8> gray_profile(double gamma);
// The picture converted from the profile to sRGB by Little CMS's own transform
// (for a grey profile, the picture's red as grey).
Picture converted_by_lcms(const Picture& picture, const std::vector<uint8>& profile);
// CMYK pixels (4 bytes each, inverted inks when asked) to sRGB by Little CMS.
Picture cmyk_converted_by_lcms(const std::vector<uint8>& inks, uint32 width, uint32 height,
                               const std::vector<uint8>& profile, bool inverted);

}  // namespace test
