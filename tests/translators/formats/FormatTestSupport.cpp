/*
 * Runs command line tools through the shell, writes pictures as PNG files for them and measures
 * how far two pictures differ. The two measures compare pixels by index and stop at the shorter
 * picture, so they say nothing about unequal sizes.
 */
#include "FormatTestSupport.h"

#include <stdlib.h>

#include <algorithm>

namespace test {

::testing::AssertionResult run_tool(const std::string& command)
{
    std::string log = scratch_path("tool.log");
    // Both output streams go to the log, which `>` empties first. The number is what system()
    // returns, on POSIX a wait status: an exit code of 1 shows as 256.
    int result = system((command + " > " + log + " 2>&1").c_str());
    if (result == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "`" << command << "` failed (" << result << "), see " << log;
}

std::string write_png_file(const Picture& picture, const std::string& leaf)
{
    bool opaque = true;
    // One pixel that isn't fully opaque makes the whole picture B_RGBA32.
    for (const Pixel& pixel : picture.pixels)
        opaque = opaque && pixel.a == 255;
    BMallocIO bits;
    write_bits_stream(picture, opaque ? B_RGB32 : B_RGBA32, &bits);
    BMallocIO png;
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
        // Alpha is left out here, unlike in largest_difference. Two pixels with a single channel 6
        // apart give 6 / (3 * 2) = 1.
        sum += abs(p.r - q.r) + abs(p.g - q.g) + abs(p.b - q.b);
    }
    return a.pixels.empty() ? 0 : sum / (3.0 * a.pixels.size());
}

}  // namespace test
