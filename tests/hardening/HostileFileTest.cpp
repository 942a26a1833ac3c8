// Hostile files opened in the real program on the headless screen: whatever the
// file, the user gets the load alert or a picture as far as it came, never a crash,
// a hang or memory past the limits. Pictures cut short show an exact part of the
// whole picture and nothing else.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "LoadOutcome.h"
#include "Message.h"
#include "WindowTestSupport.h"

using namespace hardening;
using namespace wintest;

namespace {

const std::string kHardening = std::string(VISTREL_SOURCE_DIR) + "/tests/hardening";

std::string AlertFor(const std::string& name)
{
    return "Vistrel could not load bitmap from '" + name + "'.";
}

std::string LeafOf(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
}

class HostileFileTest : public ImageWindowTest {};

}  // namespace

// Things that are not picture files at all: each gives the load alert, and the
// window goes away when the user dismisses it.
TEST_F(HostileFileTest, WhatIsNoPictureGivesTheLoadAlert)
{
    std::string folder = TempFolder();
    std::string fifo = folder + "/named pipe";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    std::string subfolder = folder + "/a folder";
    ASSERT_EQ(0, mkdir(subfolder.c_str(), 0700));
    std::string dangling = folder + "/dangling link";
    ASSERT_EQ(0, symlink((folder + "/nothing here").c_str(), dangling.c_str()));
    std::string unreadable = CopyOfFile(kHardening + "/pictures/png/plain.png", "unreadable.png");
    ASSERT_EQ(0, chmod(unreadable.c_str(), 0));

    struct Case {
        std::string path;
        bool needsNoRoot;  // root reads files without read permission
    };
    const Case cases[] = {
        {WriteBytes("empty file", ""), false},
        {WriteBytes("text.png", "this is not a picture\n"), false},
        {subfolder, false},
        {fifo, false},
        {dangling, false},
        {"/dev/null", false},
        {"/dev/zero", false},
        {"/dev/urandom", false},
        {unreadable, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        if (c.needsNoRoot && geteuid() == 0)
            continue;
        LoadOutcome outcome = OpenInWindow(c.path);
        EXPECT_TRUE(outcome.ended) << "the load did not end, or its window did not close";
        EXPECT_TRUE(outcome.alerted);
        EXPECT_EQ(AlertFor(LeafOf(c.path)), outcome.alertText);
        EXPECT_EQ(nullptr, outcome.picture);
    }
}

// A picture is found by its contents, whatever its name says, and keeps its name.
TEST_F(HostileFileTest, NamesDoNotMatter)
{
    const char* names[] = {
        "a picture.jpg",
        "no extension",
        "spaces, 'single' and \"double\" quotes.png",
        "\xC3\xBC\x62\x65r \xE6\x97\xA5\xE6\x9C\xAC "
        "\xD0\xBA\xD0\xB0\xD1\x80\xD1\x82\xD0\xB8\xD0\xBD\xD0\xBA\xD0\xB0.png",
        "-starts-with-a-dash.png",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        LoadOutcome outcome = OpenInWindow(CopyOfFile(kHardening + "/pictures/png/plain.png", name));
        EXPECT_TRUE(outcome.ended);
        EXPECT_FALSE(outcome.alerted) << outcome.alertText;
        ASSERT_NE(nullptr, outcome.picture);
        EXPECT_EQ(BRect(0, 0, 63, 47), outcome.picture->Bounds());
        EXPECT_EQ(name, outcome.title);
    }
}

// Headers that claim pictures past the limits (a side over 65535, or more pixel
// memory than allowed, a small PNG inflating to a huge picture among them) are
// refused before the picture's memory is taken.
TEST_F(HostileFileTest, HugePicturesAreRefusedWithoutTakingTheirMemory)
{
    const uint64 kMostGrowth = 32ull << 20;
    std::vector<std::string> files;
    for (const char* name :
         {"huge.png", "bomb.png", "huge.jpg", "huge-progressive.jpg", "huge.gif", "huge.bmp", "huge.tif", "huge.webp",
          "huge.ppm", "huge.pam", "huge.bits", "huge.avif", "huge.heic", "huge.jxl"})
        files.push_back(kHardening + "/hostile/" + name);
    OpenInWindow(kHardening + "/pictures/png/plain.png");  // the first window sets up what every window shares
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        uint64 before = CurrentMemory();
        ResetPeakMemory();
        LoadOutcome outcome = OpenInWindow(file);
        uint64 peak = PeakMemory();
        EXPECT_TRUE(outcome.ended);
        EXPECT_TRUE(outcome.alerted) << "the picture was not refused";
        EXPECT_EQ(AlertFor(LeafOf(file)), outcome.alertText);
        if (MemoryIsMeasurable()) {
            EXPECT_LE(peak, before + kMostGrowth) << "memory grew by " << ((peak - before) >> 20) << " MiB";
        }
    }
}

// The passes of an interlaced picture combine in the window's own bitmap: a picture
// of 64 MiB takes no second one on the way, and comes out exact.
TEST_F(HostileFileTest, AnInterlacedPictureTakesNoMoreMemoryThanItsPixels)
{
    const int32 side = 4096;
    const uint64 pixelBytes = uint64(side) * side * 4;
    const uint64 kAllowance = 32ull << 20;
    std::unique_ptr<BBitmap> picture(MakePicture(side, side, B_RGBA32));
    BMessage interlaced;
    interlaced.AddBool("interlace", true);
    interlaced.AddInt32("compression", 1);
    std::string path = WritePNG("interlaced.png", picture.get(), &interlaced);

    OpenInWindow(kHardening + "/pictures/png/plain.png");  // the first window sets up what every window shares
    uint64 before = CurrentMemory();
    ResetPeakMemory();
    LoadOutcome outcome = OpenInWindow(path);
    EXPECT_TRUE(outcome.ended);
    ASSERT_NE(nullptr, outcome.picture) << outcome.alertText;
    ASSERT_EQ(picture->BitsLength(), outcome.picture->BitsLength());
    EXPECT_EQ(0, memcmp(picture->Bits(), outcome.picture->Bits(), size_t(picture->BitsLength())));
    if (MemoryIsMeasurable()) {
        EXPECT_LE(outcome.peakMemory, before + pixelBytes + kAllowance)
            << "the load took " << ((outcome.peakMemory - before) >> 20) << " MiB for " << (pixelBytes >> 20)
            << " MiB of pixels";
    }
}

// A progressive JPEG of hundreds of scans still ends, with the picture as far as
// the scans that were read took it.
TEST_F(HostileFileTest, EndlessScansEnd)
{
    LoadOutcome outcome = OpenInWindow(kHardening + "/hostile/many-scans.jpg");
    EXPECT_TRUE(outcome.ended);
    EXPECT_NE(nullptr, outcome.picture) << outcome.alertText;
}
