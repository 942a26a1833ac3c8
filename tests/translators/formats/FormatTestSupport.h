// What the tests of the newer formats share: pictures with detail everywhere,
// files made from them by the Debian tools of each codec (avifenc, heif-enc, cjxl)
// and read back by those tools as reference decodings, pictures turned by an
// orientation, colour conversion by Little CMS on its own, and settings for a
// translation.
#pragma once

#include <string>
#include <vector>

#include "TranslatorTestSupport.h"

namespace test {

// A picture with gradients, edges and fine detail (and a varied alpha when asked),
// the same for the same sides.
Picture detailed_picture(uint32 width, uint32 height, bool alpha = false);

// Runs a command line; true when it exits with 0. Its output goes to a log file
// named in the failure message.
::testing::AssertionResult run_tool(const std::string& command);

// Writes picture as a PNG file with the project's PNG writer.
std::string write_png_file(const Picture& picture, const std::string& leaf);
void write_file(const std::string& path, const std::vector<uint8>& bytes);

// An ioExtension that sets the bool settings named to the values given.
BMessage settings_message(std::initializer_list<std::pair<const char*, bool>> values);

// The picture as an orientation (EXIF's values 1..8) shows it.
Picture oriented(const Picture& stored, int orientation);

// The largest difference of a channel, and the mean difference of all channels.
int largest_difference(const Picture& a, const Picture& b);
double mean_difference(const Picture& a, const Picture& b);

// ICC profiles made by Little CMS: Adobe RGB (1998), Display P3, sRGB itself, the
// profile that PNG's chromaticities (white, red, green, blue; NULL for sRGB's) and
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
