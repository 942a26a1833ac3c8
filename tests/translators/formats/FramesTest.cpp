// The frames of animated pictures, read through the roster frame by frame. One GIF
// made with ImageMagick exercises every disposal, transparency, a frame reaching
// past the logical screen and a zero delay; ImageMagick's coalesced frames of it are
// the reference. Each other format's own tool encodes those frames losslessly, and
// every frame the translator delivers must be exactly the frame it was made from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FormatTestSupport.h"
#include "Frames.h"
#include "TranslatorFormats.h"

namespace {

using namespace test;

const int kFrames = 5;
// Hundredths of a second, as the GIF has them; the zero delay stays zero.
const int kDelays[kFrames] = {10, 20, 0, 5, 30};

// The delay a format's file of the frames has: formats whose tools take no zero
// delay get one hundredth instead.
int delay_in(bool keepsZero, int index)
{
    return kDelays[index] == 0 && !keepsZero ? 1 : kDelays[index];
}

::testing::AssertionResult have_tool(const char* tool, const char* package)
{
    if (system((std::string("command -v ") + tool + " > /dev/null 2>&1").c_str()) == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the tool " << tool << " is missing (Debian package " << package
                                         << "; scripts/setup.sh installs it)";
}

// The GIF and its coalesced frames as PNG files, made once a process.
struct Source {
    std::string gif;
    std::vector<std::string> framePaths;
    std::vector<Picture> frames;
};

const Source& source()
{
    static Source made;
    if (!made.gif.empty())
        return made;
    made.gif = scratch_path("anim.gif");
    std::string d[kFrames];
    for (int i = 0; i < kFrames; i++)
        d[i] = std::to_string(kDelays[i]);
    std::string command =
        "convert -size 40x30 xc:red -fill blue -draw 'rectangle 2,2 10,10' -set delay " + d[0] +
        " -set dispose None"
        " \\( -size 12x8 xc:none -fill lime -draw 'rectangle 0,0 5,7' -set page 40x30+20+4 -set delay " + d[1] +
        " -set dispose Background \\)"
        " \\( -size 10x10 xc:yellow -fill black -draw 'point 3,3' -set page 40x30+5+15 -set delay " + d[2] +
        " -set dispose Previous \\)"
        " \\( -size 16x12 xc:magenta -set page 40x30+30+22 -set delay " + d[3] + " -set dispose None \\)"
        " \\( -size 8x8 xc:cyan -set page 40x30+1+1 -set delay " + d[4] + " -set dispose None \\)"
        " -loop 3 " + made.gif;
    EXPECT_TRUE(have_tool("convert", "imagemagick"));
    EXPECT_TRUE(run_tool(command));
    EXPECT_TRUE(run_tool("convert " + made.gif + " -coalesce PNG32:" + scratch_path("coalesced_%d.png")));
    for (int i = 0; i < kFrames; i++) {
        made.framePaths.push_back(scratch_path("coalesced_" + std::to_string(i) + ".png"));
        made.frames.push_back(read_png_reference(made.framePaths.back()));
    }
    return made;
}

// The frames of a file as the translator delivers them, in order through one
// session, with what it reported.
struct Delivered {
    std::vector<Decoded> frames;
    int32 count = -1;
    int32 loops = -1;
    std::vector<int64> durations;
};

Delivered delivered(const std::string& path, int32 frames)
{
    Delivered result;
    BMessage ioExtension;
    ioExtension.AddInt64(B_TRANSLATOR_EXT_FRAME_SESSION, 0);
    for (int32 i = 0; i < frames; i++) {
        ioExtension.RemoveName(B_TRANSLATOR_EXT_FRAME);
        ioExtension.AddInt32(B_TRANSLATOR_EXT_FRAME, i);
        result.frames.push_back(decode_file(path, &ioExtension));
    }
    ioExtension.FindInt32(B_TRANSLATOR_EXT_FRAME_COUNT, &result.count);
    ioExtension.FindInt32(B_TRANSLATOR_EXT_FRAME_LOOPS, &result.loops);
    int64 duration;
    for (int32 i = 0; ioExtension.FindInt64(B_TRANSLATOR_EXT_FRAME_DURATIONS, i, &duration) == B_OK; i++)
        result.durations.push_back(duration);
    int64 token = 0;
    void* end = nullptr;
    if (ioExtension.FindInt64(B_TRANSLATOR_EXT_FRAME_SESSION, &token) == B_OK
        && ioExtension.FindPointer(B_TRANSLATOR_EXT_FRAME_SESSION_END, &end) == B_OK && end != nullptr)
        ((frame_session_end_func)end)(token);
    return result;
}

Decoded single_frame(const std::string& path, int32 index, BMessage* ioExtension)
{
    ioExtension->RemoveName(B_TRANSLATOR_EXT_FRAME);
    ioExtension->AddInt32(B_TRANSLATOR_EXT_FRAME, index);
    return decode_file(path, ioExtension);
}

// One animated format: how its tool makes the file of the reference frames.
struct Format {
    const char* name;
    const char* translator;
    const char* tool;
    const char* package;
    std::string (*make)(const Source& source);
    int32 loops;             // what the file says, as plays
    bool keepsZeroDuration;  // whether its tool takes a zero delay
};

std::string make_gif(const Source& source)
{
    return source.gif;
}

std::string make_webp(const Source& source)
{
    std::string out = scratch_path("anim.webp");
    std::string command = "img2webp -lossless -loop 3";
    for (int i = 0; i < kFrames; i++)
        command += " -d " + std::to_string(delay_in(false, i) * 10) + " " + source.framePaths[i];
    EXPECT_TRUE(run_tool(command + " -o " + out));
    return out;
}

std::string make_avif(const Source& source)
{
    std::string out = scratch_path("anim.avif");
    std::string command = "avifenc -l --timescale 100";
    for (int i = 0; i < kFrames; i++)
        command += " --duration " + std::to_string(delay_in(false, i)) + " " + source.framePaths[i];
    EXPECT_TRUE(run_tool(command + " " + out));
    return out;
}

// apngasm reads each frame's delay from a .txt file beside it; it stores frames as
// the rectangles that changed, with the disposal and blending that rebuild them.
std::string make_apng(const Source& source)
{
    std::string frames;
    for (int i = 0; i < kFrames; i++) {
        std::string frame = scratch_path("apng_frame" + std::to_string(i));
        EXPECT_TRUE(run_tool("cp " + source.framePaths[i] + " " + frame + ".png"));
        std::string delay = "delay=" + std::to_string(delay_in(false, i)) + "/100";
        write_file(frame + ".txt", std::vector<uint8>(delay.begin(), delay.end()));
        frames += " " + frame + ".png";
    }
    std::string out = scratch_path("anim.apng.png");
    EXPECT_TRUE(run_tool("apngasm " + out + frames + " -l3"));
    return out;
}

// A GIF of the whole frames, each cleared before the next, which cjxl encodes
// losslessly. (cjxl's own reading of an APNG whose frames cover part of the canvas
// drops what lies around them, so the APNG is no input for it.)
std::string make_jxl(const Source& source)
{
    std::string frames;
    for (int i = 0; i < kFrames; i++)
        frames += " -delay " + std::to_string(delay_in(false, i)) + " " + source.framePaths[i];
    std::string gif = scratch_path("whole-frames.gif"), out = scratch_path("anim.jxl");
    EXPECT_TRUE(run_tool("convert -dispose Background" + frames + " -loop 3 " + gif));
    EXPECT_TRUE(run_tool("cjxl -d 0 " + gif + " " + out));
    return out;
}

const Format kFormats[] = {
    {"GIF", "GIF images", "convert", "imagemagick", make_gif, 3, true},
    {"WebP", "WebP images", "img2webp", "webp", make_webp, 3, false},
    {"APNG", "PNG images", "apngasm", "apngasm", make_apng, 3, false},
    // cjxl keeps no loop count: the file repeats for ever.
    {"JXL", "JPEG XL images", "cjxl", "libjxl-tools", make_jxl, 0, false},
    // A sequence has no loop count: it repeats.
    {"AVIF", "AVIF images", "avifenc", "libavif-bin", make_avif, 0, false},
};

class FramesTest : public ::testing::TestWithParam<const Format*> {};

TEST_P(FramesTest, EveryFrameIsTheCoalescedSourceFrame)
{
    const Format& format = *GetParam();
    ASSERT_TRUE(have_tool(format.tool, format.package));
    const Source& made = source();
    std::string path = format.make(made);
    Delivered frames = delivered(path, kFrames);
    EXPECT_EQ(frames.count, kFrames);
    EXPECT_EQ(frames.loops, format.loops);
    ASSERT_EQ(frames.durations.size(), (size_t)kFrames);
    for (int i = 0; i < kFrames; i++) {
        SCOPED_TRACE("frame " + std::to_string(i));
        ASSERT_EQ(frames.frames[i].status, B_OK);
        EXPECT_EQ(frames.frames[i].format.empty(), false);
        EXPECT_TRUE(same_pictures(made.frames[i], frames.frames[i].picture));
        EXPECT_EQ(frames.durations[i], (int64)delay_in(format.keepsZeroDuration, i) * 10000);
    }
}

TEST_P(FramesTest, AFrameAskedAloneOrEarlierThanTheSessionIsTheSame)
{
    const Format& format = *GetParam();
    ASSERT_TRUE(have_tool(format.tool, format.package));
    const Source& made = source();
    std::string path = format.make(made);
    BMessage alone;
    Decoded third = single_frame(path, 3, &alone);
    ASSERT_EQ(third.status, B_OK);
    EXPECT_TRUE(same_pictures(made.frames[3], third.picture));

    BMessage session;
    session.AddInt64(B_TRANSLATOR_EXT_FRAME_SESSION, 0);
    ASSERT_EQ(single_frame(path, 4, &session).status, B_OK);
    Decoded back = single_frame(path, 1, &session);
    ASSERT_EQ(back.status, B_OK);
    EXPECT_TRUE(same_pictures(made.frames[1], back.picture));
}

TEST_P(FramesTest, AFramePastTheLastIsRefusedWithTheCount)
{
    const Format& format = *GetParam();
    ASSERT_TRUE(have_tool(format.tool, format.package));
    std::string path = format.make(source());
    BMessage ioExtension;
    EXPECT_EQ(single_frame(path, kFrames, &ioExtension).status, B_BAD_INDEX);
    int32 count = 0;
    EXPECT_EQ(ioExtension.FindInt32(B_TRANSLATOR_EXT_FRAME_COUNT, &count), B_OK);
    EXPECT_EQ(count, kFrames);
    EXPECT_EQ(single_frame(path, -1, &ioExtension).status, B_BAD_INDEX);
}

TEST_P(FramesTest, WithoutAFrameAskedThePictureIsTheFirstFrameAndNothingIsReported)
{
    const Format& format = *GetParam();
    ASSERT_TRUE(have_tool(format.tool, format.package));
    const Source& made = source();
    std::string path = format.make(made);
    BMessage ioExtension;
    Decoded first = decode_file(path, &ioExtension);
    ASSERT_EQ(first.status, B_OK);
    EXPECT_TRUE(same_pictures(made.frames[0], first.picture));
    int32 count;
    EXPECT_NE(ioExtension.FindInt32(B_TRANSLATOR_EXT_FRAME_COUNT, &count), B_OK);
}

INSTANTIATE_TEST_SUITE_P(Formats, FramesTest, ::testing::ValuesIn([] {
                             std::vector<const Format*> formats;
                             for (const Format& format : kFormats)
                                 formats.push_back(&format);
                             return formats;
                         }()),
                         [](const ::testing::TestParamInfo<const Format*>& info) {
                             return std::string(info.param->name);
                         });

TEST(AVIFFramesTest, EveryFrameIsAsTheReferenceDecoderReadsIt)
{
    ASSERT_TRUE(have_tool("avifdec", "libavif-bin"));
    std::string path = make_avif(source());
    Delivered frames = delivered(path, kFrames);
    for (int i = 0; i < kFrames; i++) {
        SCOPED_TRACE("frame " + std::to_string(i));
        std::string png = scratch_path("avifdec_" + std::to_string(i) + ".png");
        ASSERT_TRUE(run_tool("avifdec --index " + std::to_string(i) + " " + path + " " + png));
        ASSERT_EQ(frames.frames[i].status, B_OK);
        EXPECT_TRUE(same_pictures(read_png_reference(png), frames.frames[i].picture));
    }
}

TEST(StillFramesTest, AStillOfAFormatWithoutFramesIsDeliveredAsAlways)
{
    Picture picture = detailed_picture(9, 7);
    std::string path = write_png_file(picture, "still.png");
    BMessage ioExtension;
    Decoded first = single_frame(path, 0, &ioExtension);
    ASSERT_EQ(first.status, B_OK);
    EXPECT_TRUE(same_pictures(picture, first.picture));
}

}  // namespace
