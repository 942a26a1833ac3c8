// What the tests of the newer formats share: running each codec's Debian tools
// (avifenc, heif-enc, cjxl and their decoders) on files of the tests, PNG files
// written by the project's writer for them, how far two pictures differ, and
// settings for a translation. Colour profiles come from ColorProfiles.h.
#pragma once

#include <string>
#include <vector>

#include "ColorProfiles.h"
#include "TranslatorTestSupport.h"

namespace test {

// Runs a command line; true when it exits with 0. Its output goes to a log file
// named in the failure message.
::testing::AssertionResult run_tool(const std::string& command);

// Writes picture as a PNG file with the project's PNG writer.
std::string write_png_file(const Picture& picture, const std::string& leaf);

// An ioExtension that sets the bool settings named to the values given.
BMessage settings_message(std::initializer_list<std::pair<const char*, bool>> values);

// The largest difference of a channel, and the mean difference of all channels.
int largest_difference(const Picture& a, const Picture& b);
double mean_difference(const Picture& a, const Picture& b);

}  // namespace test
