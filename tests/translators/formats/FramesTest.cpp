// The frames of animated pictures, read through the roster frame by frame. One GIF
// made with ImageMagick exercises every disposal, transparency, a frame reaching
// past the logical screen and a zero delay; ImageMagick's coalesced frames of it are
// the reference. Each other format's own tool encodes those frames losslessly, and
// every frame the translator delivers must be exactly the frame it was made from.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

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

TEST_P(FramesTest, AFileCutShortGivesTheFramesItHoldsOrFails)
{
    const Format& format = *GetParam();
    ASSERT_TRUE(have_tool(format.tool, format.package));
    std::vector<uint8> whole = read_file(format.make(source()));
    for (size_t length = 1; length < whole.size(); length += std::max<size_t>(1, whole.size() / 40)) {
        SCOPED_TRACE("cut to " + std::to_string(length));
        std::string path = scratch_path("cut.file");
        write_file(path, std::vector<uint8>(whole.begin(), whole.begin() + length));
        Delivered frames = delivered(path, kFrames);
        for (const Decoded& frame : frames.frames) {
            if (frame.status == B_OK)
                EXPECT_EQ(frame.picture.width, 40u);
        }
    }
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

// An APNG put together here, chunk by chunk, from frames our PNG writer makes
// (each with some transparency, so that all share the RGBA header).
struct APNGFrame {
    Picture picture;
    uint32 x, y;
    uint8 dispose, blend;
};

void put_u32(std::vector<uint8>* out, uint32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out->push_back((uint8)(value >> shift));
}

void put_chunk(std::vector<uint8>* out, const char* type, const std::vector<uint8>& data)
{
    put_u32(out, (uint32)data.size());
    size_t start = out->size();
    out->insert(out->end(), type, type + 4);
    out->insert(out->end(), data.begin(), data.end());
    put_u32(out, (uint32)crc32(0, out->data() + start, (uInt)(out->size() - start)));
}

// The data of a PNG file's chunks of one type, one after another.
std::vector<uint8> chunk_data(const std::vector<uint8>& png, const char* type)
{
    std::vector<uint8> data;
    for (size_t at = 8; at + 12 <= png.size();) {
        uint32 length = (uint32)png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
        if (memcmp(png.data() + at + 4, type, 4) == 0)
            data.insert(data.end(), png.begin() + at + 8, png.begin() + at + 8 + length);
        at += 12 + length;
    }
    return data;
}

std::string assembled_apng(const std::string& leaf, const std::vector<APNGFrame>& frames, const Picture* defaultImage)
{
    static const uint8 kSignature[8] = {137, 'P', 'N', 'G', '\r', '\n', 26, '\n'};
    std::vector<uint8> out(kSignature, kSignature + 8);
    std::vector<uint8> first = read_file(write_png_file(defaultImage ? *defaultImage : frames[0].picture, leaf));
    put_chunk(&out, "IHDR", chunk_data(first, "IHDR"));
    std::vector<uint8> control;
    put_u32(&control, (uint32)frames.size());
    put_u32(&control, 0);
    put_chunk(&out, "acTL", control);
    if (defaultImage != nullptr)
        put_chunk(&out, "IDAT", chunk_data(first, "IDAT"));
    uint32 sequence = 0;
    for (size_t i = 0; i < frames.size(); i++) {
        const APNGFrame& frame = frames[i];
        std::vector<uint8> fcTL;
        put_u32(&fcTL, sequence++);
        for (uint32 value : {frame.picture.width, frame.picture.height, frame.x, frame.y})
            put_u32(&fcTL, value);
        fcTL.insert(fcTL.end(), {0, 5, 0, 100, frame.dispose, frame.blend});
        put_chunk(&out, "fcTL", fcTL);
        std::vector<uint8> data = chunk_data(read_file(write_png_file(frame.picture, leaf)), "IDAT");
        if (i == 0 && defaultImage == nullptr) {
            put_chunk(&out, "IDAT", data);
        } else {
            std::vector<uint8> fdAT;
            put_u32(&fdAT, sequence++);
            fdAT.insert(fdAT.end(), data.begin(), data.end());
            put_chunk(&out, "fdAT", fdAT);
        }
    }
    put_chunk(&out, "IEND", {});
    std::string path = scratch_path(leaf);
    write_file(path, out);
    return path;
}

Picture filled(uint32 width, uint32 height, Pixel pixel)
{
    Picture picture(width, height);
    for (Pixel& p : picture.pixels)
        p = pixel;
    return picture;
}

void fill(Picture* picture, uint32 x, uint32 y, uint32 w, uint32 h, Pixel pixel)
{
    for (uint32 row = y; row < y + h; row++)
        for (uint32 column = x; column < x + w; column++)
            picture->At(column, row) = pixel;
}

const Pixel kRed = {255, 0, 0, 255}, kBlue = {0, 0, 255, 255}, kClear = {0, 0, 0, 0}, kWhite = {255, 255, 255, 255};
const Pixel kHalfGreen = {0, 255, 0, 128}, kYellow = {255, 255, 0, 255}, kPaleYellow = {255, 255, 0, 200};

// The frames and, worked out by hand, the canvas after each: a frame drawn OVER
// and put back (PREVIOUS), one replacing its rectangle (SOURCE) and cleared after
// (BACKGROUND), and one whose transparent pixels replace what was there.
std::vector<APNGFrame> operation_frames(std::vector<Picture>* expected)
{
    Picture f0 = filled(8, 6, kRed);
    f0.At(7, 0) = kClear;
    Picture f1 = filled(4, 4, kBlue);
    f1.At(0, 0) = kClear;
    f1.At(1, 0) = kHalfGreen;
    Picture f2 = filled(2, 2, kYellow);
    f2.At(1, 1) = kPaleYellow;
    Picture f3 = filled(3, 2, kClear);
    f3.At(0, 0) = kWhite;

    Picture e0 = f0, e1 = f0;
    fill(&e1, 2, 1, 4, 4, kBlue);
    e1.At(2, 1) = kRed;
    e1.At(3, 1) = {127, 128, 0, 255};  // half green over red
    Picture e2 = f0;
    fill(&e2, 5, 3, 2, 2, kYellow);
    e2.At(6, 4) = kPaleYellow;
    Picture e3 = f0;
    fill(&e3, 5, 3, 2, 2, kClear);
    fill(&e3, 0, 4, 3, 2, kClear);
    e3.At(0, 4) = kWhite;
    *expected = {e0, e1, e2, e3};
    return {{f0, 0, 0, 0, 0}, {f1, 2, 1, 2, 1}, {f2, 5, 3, 1, 0}, {f3, 0, 4, 0, 0}};
}

TEST(APNGFramesTest, DisposalAndBlendingRebuildEachFrame)
{
    std::vector<Picture> expected;
    std::string path = assembled_apng("operations.png", operation_frames(&expected), nullptr);
    Delivered frames = delivered(path, 4);
    EXPECT_EQ(frames.count, 4);
    EXPECT_EQ(frames.loops, 0);
    ASSERT_EQ(frames.durations.size(), 4u);
    EXPECT_EQ(frames.durations[2], 50000);
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE("frame " + std::to_string(i));
        ASSERT_EQ(frames.frames[i].status, B_OK);
        EXPECT_TRUE(same_pictures(expected[i], frames.frames[i].picture, i == 1 ? 1 : 0));
    }
}

TEST(APNGFramesTest, ADefaultImageOutsideTheAnimationIsNoFrame)
{
    std::vector<Picture> expected;
    Picture green = filled(8, 6, {0, 255, 0, 255});
    green.At(0, 0) = kClear;
    std::string path = assembled_apng("default-image.png", operation_frames(&expected), &green);
    Delivered frames = delivered(path, 4);
    EXPECT_EQ(frames.count, 4);
    for (int i = 0; i < 4; i++) {
        ASSERT_EQ(frames.frames[i].status, B_OK);
        EXPECT_TRUE(same_pictures(expected[i], frames.frames[i].picture, i == 1 ? 1 : 0)) << "frame " << i;
    }
    Decoded plain = decode_file(path);
    ASSERT_EQ(plain.status, B_OK);
    EXPECT_TRUE(same_pictures(green, plain.picture));
}

// The hardening pictures and the bombs, asked for their frames: each frame is a
// picture or a failure, never a crash or memory past the limits.
TEST(HostileFramesTest, EveryFrameOfAHostileFileIsAPictureOrAFailure)
{
    const std::string hardening = std::string(VISTREL_SOURCE_DIR) + "/tests/hardening/";
    std::vector<std::string> files = files_in(hardening + "hostile", "");
    for (const char* folder : {"gif", "png", "webp", "jxl", "avif"}) {
        std::vector<std::string> more = files_in(hardening + "pictures/" + folder, "");
        files.insert(files.end(), more.begin(), more.end());
    }
    ASSERT_FALSE(files.empty());
    for (const std::string& file : files) {
        struct stat info;
        if (stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        SCOPED_TRACE(file);
        Delivered frames = delivered(file, 3);
        for (const Decoded& frame : frames.frames) {
            if (frame.status == B_OK)
                EXPECT_LE((uint64)frame.picture.width * frame.picture.height * 4, 1ull << 30);
        }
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
    int32 count = 0;
    EXPECT_EQ(ioExtension.FindInt32(B_TRANSLATOR_EXT_FRAME_COUNT, &count), B_OK);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(single_frame(path, 1, &ioExtension).status, B_BAD_INDEX);
}

}  // namespace
