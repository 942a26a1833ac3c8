// Picture Information's facts, from files made here: a JPEG with EXIF written by
// exiv2, a PNG with only XMP and IPTC, JPEG XL files with (Brotli-compressed) Exif
// and XMP boxes and an embedded profile, a GIF, damaged files; and the window's
// alert showing them whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sys/stat.h>
#include <jxl/encode.h>
#include <string>
#include <vector>

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

#include "Alert.h"
#include "ColorProfiles.h"
#include "DNGBuilder.h"
#include "Entry.h"
#include "MessageCodes.h"
#include "MyWindow.h"
#include "PictureFacts.h"
#include "PictureFiles.h"
#include "PictureMetadata.h"
#include "Screen.h"
#include "TempFolder.h"
#include "WindowTestSupport.h"

namespace {

// The stream is a temporary and closes at the end of the statement, so the file is complete when
// exiv2 or the code under test opens it.
void WriteBytes(const std::string& path, const std::vector<uint8>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// What a camera writes; every value the tests look for.
Exiv2::ExifData CameraExif()
{
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = "Canon";
    exif["Exif.Image.Model"] = "Canon EOS 5D Mark IV";
    exif["Exif.Photo.LensModel"] = "EF24-105mm f/4L IS USM";
    exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
    // Stored as a fraction: 56/10 has to come out as f/5.6.
    exif["Exif.Photo.FNumber"] = Exiv2::URational(56, 10);
    exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(400);
    exif["Exif.Photo.FocalLength"] = Exiv2::URational(50, 1);
    exif["Exif.Photo.FocalLengthIn35mmFilm"] = uint16_t(80);
    exif["Exif.Photo.DateTimeOriginal"] = "2024:05:01 10:11:12";
    exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
    exif["Exif.GPSInfo.GPSLongitudeRef"] = "W";
    Exiv2::URationalValue latitude;
    // Degrees, minutes and seconds as fractions: 48 + 51/60 + 30.12/3600 = 48.858367. The
    // longitude below works the same way, 2 + 17/60 + 40.68/3600 = 2.294633, and the reference
    // letters give N and W.
    latitude.read("48/1 51/1 3012/100");
    exif.add(Exiv2::ExifKey("Exif.GPSInfo.GPSLatitude"), &latitude);
    Exiv2::URationalValue longitude;
    longitude.read("2/1 17/1 4068/100");
    exif.add(Exiv2::ExifKey("Exif.GPSInfo.GPSLongitude"), &longitude);
    return exif;
}

// The leading newline ties each entry to the start of a line. The model already begins with the
// make, so "Canon" is expected once; in kXmpLines the model does not begin with the whole make,
// and both are shown.
const char* const kCameraLines[] = {
    "\nCamera:\tCanon EOS 5D Mark IV",
    "\nLens:\t\tEF24-105mm f/4L IS USM",
    "\nExposure:\t1/250 s",
    "\nF-number:\tf/5.6",
    "\nISO:\t\t400",
    "\nFocal:\t50 mm (80 mm in 35 mm film)",
    "\nTaken:\t2024-05-01 10:11:12",
    "\nPosition:\t48.858367\xC2\xB0 N, 2.294633\xC2\xB0 W",
};

// Looks for each line by itself, so neither their order nor further lines between them matter, and
// a failure prints the whole text.
void ExpectCameraLines(const std::string& lines)
{
    for (const char* line : kCameraLines)
        EXPECT_NE(lines.find(line), std::string::npos) << "no" << line << " in:" << lines;
}

// Gives the bare TIFF data without the marker a JPEG puts before it, which is the form an Exif box
// needs after its offset field.
std::vector<uint8> TiffOf(const Exiv2::ExifData& exif)
{
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
    return std::vector<uint8>(blob.begin(), blob.end());
}

// Describes one JPEG XL file for JxlFile. Empty exif or xmp means no such box, and an empty icc
// means an enumerated sRGB instead of an embedded profile.
struct JxlFixture {
    std::vector<uint8> exif;  // TIFF data
    std::string xmp;
    std::vector<uint8> icc;
    bool compressBoxes = false;
    uint32 side = 8;
    bool boxesAfterFrame = false;  // behind a codestream larger than one read
};

void AddBoxes(JxlEncoder* encoder, const JxlFixture& fixture)
{
    if (!fixture.exif.empty()) {
        // An Exif box starts with a four-byte offset to the TIFF header; zero says that the header
        // follows at once.
        std::vector<uint8> box = {0, 0, 0, 0};
        box.insert(box.end(), fixture.exif.begin(), fixture.exif.end());
        JxlEncoderAddBox(encoder, "Exif", box.data(), box.size(), fixture.compressBoxes);
    }
    if (!fixture.xmp.empty())
        JxlEncoderAddBox(encoder, "xml ", reinterpret_cast<const uint8_t*>(fixture.xmp.data()), fixture.xmp.size(),
                         fixture.compressBoxes);
    // Declares that no more boxes will come, even when none was added, so AddBoxes may run once
    // for an encoder.
    JxlEncoderCloseBoxes(encoder);
}

// Encodes a square of noise in memory, in the order the encoder needs: container and boxes
// switched on, then basic info, colour, the frame, and at last the end of input. Whether AddBoxes
// runs before or after the frame decides where the metadata lies in the file.
std::vector<uint8> JxlFile(const JxlFixture& fixture)
{
    JxlEncoder* encoder = JxlEncoderCreate(nullptr);
    JxlEncoderUseContainer(encoder, JXL_TRUE);
    JxlEncoderUseBoxes(encoder);
    JxlBasicInfo info;
    JxlEncoderInitBasicInfo(&info);
    info.xsize = fixture.side;
    info.ysize = fixture.side;
    info.bits_per_sample = 8;
    info.num_color_channels = 3;
    // Lossless coding needs the samples kept in their own colour space, so this goes with the
    // lossless setting below.
    info.uses_original_profile = JXL_TRUE;
    JxlEncoderSetBasicInfo(encoder, &info);
    if (fixture.icc.empty()) {
        JxlColorEncoding srgb;
        JxlColorEncodingSetToSRGB(&srgb, JXL_FALSE);
        JxlEncoderSetColorEncoding(encoder, &srgb);
    } else {
        JxlEncoderSetICCProfile(encoder, fixture.icc.data(), fixture.icc.size());
    }
    if (!fixture.boxesAfterFrame)
        AddBoxes(encoder, fixture);
    JxlEncoderFrameSettings* frame = JxlEncoderFrameSettingsCreate(encoder, nullptr);
    JxlEncoderSetFrameLossless(frame, JXL_TRUE);
    // The lowest effort, which keeps the large picture quick to encode.
    JxlEncoderFrameSettingsSetOption(frame, JXL_ENC_FRAME_SETTING_EFFORT, 1);
    // Noise, so that a large side makes a large codestream.
    std::vector<uint8> rgb(size_t(fixture.side) * fixture.side * 3);
    // A fixed seed makes the same noise on every run. The top byte of the state is used because
    // the low bits of such a generator repeat after short periods.
    uint32 seed = 12345;
    for (uint8& sample : rgb) {
        seed = seed * 1103515245 + 12345;
        sample = uint8(seed >> 24);
    }
    JxlPixelFormat format = {3, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    JxlEncoderAddImageFrame(frame, &format, rgb.data(), rgb.size());
    if (fixture.boxesAfterFrame)
        AddBoxes(encoder, fixture);
    JxlEncoderCloseInput(encoder);
    std::vector<uint8> file(64 * 1024);
    uint8_t* next = file.data();
    size_t available = file.size();
    // The encoder writes until the buffer is full and then asks for more room, so the buffer
    // doubles from 64 KiB to 128 KiB and so on.
    while (JxlEncoderProcessOutput(encoder, &next, &available) == JXL_ENC_NEED_MORE_OUTPUT) {
        // The number of bytes written is saved before resize, which may move the storage and leave
        // the old pointer dangling.
        size_t used = next - file.data();
        file.resize(file.size() * 2);
        next = file.data() + used;
        available = file.size() - used;
    }
    // Cuts off the unused rest of the buffer, so the file ends where the encoder stopped writing.
    file.resize(next - file.data());
    JxlEncoderDestroy(encoder);
    return file;
}

// Holds the same kinds of facts as CameraExif in XMP's spelling: the position is degrees and
// decimal minutes with the letter attached, and the ISO value sits in a sequence.
const char kCameraXmp[] =
    "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
    "<rdf:Description rdf:about='' xmlns:tiff='http://ns.adobe.com/tiff/1.0/' "
    "xmlns:exif='http://ns.adobe.com/exif/1.0/'"
    " xmlns:aux='http://ns.adobe.com/exif/1.0/aux/' tiff:Make='NIKON CORPORATION' tiff:Model='NIKON D850'"
    " aux:Lens='24.0-70.0 mm f/2.8' exif:ExposureTime='1/60' exif:FNumber='28/10' exif:FocalLength='35/1'"
    " exif:DateTimeOriginal='2023-02-03T04:05:06' exif:GPSLatitude='35,39.5N' exif:GPSLongitude='139,42.3E'>"
    "<exif:ISOSpeedRatings><rdf:Seq><rdf:li>1600</rdf:li></rdf:Seq></exif:ISOSpeedRatings>"
    "</rdf:Description></rdf:RDF></x:xmpmeta>";

// The position works out as 35 + 39.5/60 = 35.658333 and 139 + 42.3/60 = 139.705. The date loses
// its T and gets its dashes kept.
const char* const kXmpLines[] = {
    "\nCamera:\tNIKON CORPORATION NIKON D850",
    "\nLens:\t\t24.0-70.0 mm f/2.8",
    "\nExposure:\t1/60 s",
    "\nF-number:\tf/2.8",
    "\nISO:\t\t1600",
    "\nFocal:\t35 mm",
    "\nTaken:\t2023-02-03 04:05:06",
    "\nPosition:\t35.658333\xC2\xB0 N, 139.705000\xC2\xB0 E",
};

class PictureFactsTest : public ::testing::Test {
protected:
    // Writes a plain JPEG first and then lets exiv2 put the camera's EXIF into that file in place.
    // Returns the full path.
    std::string Photo(const std::string& name)
    {
        std::string path = fFolder.Path(name);
        WriteBytes(path, test::jpeg_file(test::detailed_picture(64, 48), test::JPEGFixture()));
        auto image = Exiv2::ImageFactory::open(path);
        image->readMetadata();
        image->setExifData(CameraExif());
        image->writeMetadata();
        return path;
    }

    test::TempFolder fFolder;
};

TEST_F(PictureFactsTest, JpegWithExifTellsCameraExposureAndPlace)
{
    std::string path = Photo("photo.jpg");
    std::string lines = PictureFacts::Lines(path.c_str());
    ExpectCameraLines(lines);
    // A result of 0 from rfind with position 0 means that the text begins with this line.
    EXPECT_EQ(lines.rfind("\nFile size:\t", 0), 0u) << lines;
    EXPECT_NE(lines.find("\nFolder:\t" + fFolder.Path() + "\n"), std::string::npos) << lines;
    // Only the century is checked, as the file's time is that of the test run.
    EXPECT_NE(lines.find("\nModified:\t20"), std::string::npos) << lines;
    // Known facts only: a plain JPEG has no profile, and frames were not given.
    EXPECT_EQ(lines.find("Profile:"), std::string::npos);
    EXPECT_EQ(lines.find("Frames"), std::string::npos);
}

TEST_F(PictureFactsTest, XmpSpeaksWhereExifIsSilent)
{
    std::string path = fFolder.Path("xmp.png");
    test::PNGFixture png;
    // The PNG carries a profile as well, so that the Profile line is tested along with the XMP
    // facts.
    png.icc = test::display_p3_profile();
    WriteBytes(path, test::png_file(test::detailed_picture(16, 16), png));
    auto image = Exiv2::ImageFactory::open(path);
    image->readMetadata();
    image->setXmpPacket(kCameraXmp);
    image->writeMetadata();

    std::string lines = PictureFacts::Lines(path.c_str());
    for (const char* line : kXmpLines)
        EXPECT_NE(lines.find(line), std::string::npos) << "no" << line << " in:" << lines;
    EXPECT_NE(lines.find("\nProfile:\t" + PictureFacts::ProfileDescription(png.icc.data(), png.icc.size())),
              std::string::npos)
        << lines;
    // The expected line above is built with the same function, so an empty description would let
    // that check pass on the label alone.
    EXPECT_FALSE(PictureFacts::ProfileDescription(png.icc.data(), png.icc.size()).empty());
}

TEST_F(PictureFactsTest, IptcGivesTheDateWhenNothingElseDoes)
{
    std::string path = fFolder.Path("news.jpg");
    WriteBytes(path, test::jpeg_file(test::detailed_picture(16, 16), test::JPEGFixture()));
    auto image = Exiv2::ImageFactory::open(path);
    image->readMetadata();
    Exiv2::IptcData iptc;
    iptc["Iptc.Application2.DateCreated"] = "2019-07-08";
    // IPTC keeps date and time in two fields; they have to be joined, with the zone left out.
    iptc["Iptc.Application2.TimeCreated"] = "13:14:15+00:00";
    image->setIptcData(iptc);
    image->writeMetadata();
    std::string lines = PictureFacts::Lines(path.c_str());
    EXPECT_NE(lines.find("\nTaken:\t2019-07-08 13:14:15"), std::string::npos) << lines;
}

TEST_F(PictureFactsTest, JpegXlBoxesAreReadPlainAndCompressed)
{
    // The same facts must come out whether the boxes are stored plainly or compressed with Brotli.
    for (bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "brob boxes" : "plain boxes");
        JxlFixture fixture;
        fixture.exif = TiffOf(CameraExif());
        fixture.compressBoxes = compressed;
        fixture.icc = test::adobe_rgb_profile();
        std::string path = fFolder.Path(compressed ? "compressed.jxl" : "plain.jxl");
        WriteBytes(path, JxlFile(fixture));
        std::string lines = PictureFacts::Lines(path.c_str());
        ExpectCameraLines(lines);
        EXPECT_NE(lines.find("\nProfile:\t" + PictureFacts::ProfileDescription(fixture.icc.data(), fixture.icc.size())),
                  std::string::npos)
            << lines;
    }
    // Without icc, JxlFile declares sRGB by enumeration, which the check for a missing Profile
    // line below depends on.
    JxlFixture xmpOnly;
    xmpOnly.xmp = kCameraXmp;
    xmpOnly.compressBoxes = true;
    WriteBytes(fFolder.Path("xmp.jxl"), JxlFile(xmpOnly));
    std::string lines = PictureFacts::Lines(fFolder.Path("xmp.jxl").c_str());
    for (const char* line : kXmpLines)
        EXPECT_NE(lines.find(line), std::string::npos) << "no" << line << " in:" << lines;
    // An enumerated sRGB is no embedded profile.
    EXPECT_EQ(lines.find("Profile:"), std::string::npos) << lines;

    JxlFixture behind;
    behind.exif = TiffOf(CameraExif());
    // 700 x 700 x 3 = 1470000 bytes of noise, which lossless coding can hardly shrink.
    behind.side = 700;
    behind.boxesAfterFrame = true;
    std::vector<uint8> large = JxlFile(behind);
    // Makes sure that the boxes really lie behind more than a million bytes; with a small
    // codestream the check below would prove little.
    ASSERT_GT(large.size(), 1000000u);
    WriteBytes(fFolder.Path("large.jxl"), large);
    ExpectCameraLines(PictureFacts::Lines(fFolder.Path("large.jxl").c_str()));
    // Cut inside its codestream, the file tells what came before the cut.
    large.resize(large.size() / 2);
    // The boxes were at the end, so half the file has lost them: the facts about the file itself
    // remain and the camera is missing.
    WriteBytes(fFolder.Path("cut.jxl"), large);
    lines = PictureFacts::Lines(fFolder.Path("cut.jxl").c_str());
    EXPECT_EQ(lines.rfind("\nFile size:\t", 0), 0u) << lines;
    EXPECT_EQ(lines.find("Camera:"), std::string::npos) << lines;
}

TEST_F(PictureFactsTest, CameraRawTellsItsCamera)
{
    std::string path = fFolder.Path("raw.dng");
    WriteBytes(path, test::build_dng(test::detailed_picture(32, 24)));
    auto image = Exiv2::ImageFactory::open(path);
    image->readMetadata();
    // Starts from the tags the file has and lays the camera's over them. A DNG describes its image
    // data in such tags, so replacing the whole set would lose them.
    Exiv2::ExifData exif = image->exifData();
    for (const auto& datum : CameraExif())
        exif[datum.key()] = datum.value();
    image->setExifData(exif);
    image->writeMetadata();
    ExpectCameraLines(PictureFacts::Lines(path.c_str()));
}

TEST_F(PictureFactsTest, FilesWithoutMetadataTellOnlyTheFile)
{
    // A 1 x 1 GIF: header, screen, global colours, image, data, end.
    const std::string gif(
        "GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff"
        ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
        35);
    // The length of 35 is given above because the data contains zero bytes, at the first of which
    // a plain C string would end.
    fFolder.WriteFile("tiny.gif", gif);
    // A photo with EXIF cut inside its EXIF block.
    Photo("cut.jpg");
    fFolder.WriteFile("cut.jpg", fFolder.ReadFile("cut.jpg").substr(0, 300));
    fFolder.WriteFile("cut.jxl", std::string("\xFF\x0A\xFA\x7F", 4));
    fFolder.WriteFile("noise.tif", "II*\0garbage that claims to be a TIFF");
    for (const char* name : {"tiny.gif", "cut.jpg", "cut.jxl", "noise.tif"}) {
        std::string lines = PictureFacts::Lines(fFolder.Path(name).c_str());
        EXPECT_EQ(lines.rfind("\nFile size:\t", 0), 0u) << name;
        EXPECT_EQ(lines.find("Camera"), std::string::npos) << name << lines;
        // Each fact begins with a newline, so three newlines mean three lines: file size, folder
        // and modification time.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 3) << name << lines;
    }
    // A missing file and an empty path both give an empty text.
    EXPECT_EQ(PictureFacts::Lines(fFolder.Path("gone.png").c_str()), "");
    EXPECT_EQ(PictureFacts::Lines(""), "");
}

TEST(PictureFactsTextTest, SizesAndFramesAreWordedForPeople)
{
    EXPECT_EQ(PictureFacts::SizeText(0), "0 bytes");
    EXPECT_EQ(PictureFacts::SizeText(1), "1 byte");
    EXPECT_EQ(PictureFacts::SizeText(999), "999 bytes");
    // Units go by thousands, not 1024: 1434112 / 1000000 is 1.4 MB. The next value does not fit in
    // 32 bits.
    EXPECT_EQ(PictureFacts::SizeText(1434112), "1.4 MB (1,434,112 bytes)");
    EXPECT_EQ(PictureFacts::SizeText(5000000000LL), "5.0 GB (5,000,000,000 bytes)");

    test::TempFolder folder;
    // Six bytes hold no frames, so the count and duration shown must come from the FrameFacts
    // passed in.
    folder.WriteFile("anim.gif", "GIF89a");
    FrameFacts frames;
    frames.count = 12;
    // In microseconds, shown as 1.20 s.
    frames.duration = 1200000;
    EXPECT_NE(PictureFacts::Lines(folder.Path("anim.gif").c_str(), &frames).find("\nFrames:\t12 (1.20 s)"),
              std::string::npos);
    // A single frame is no animation, so the line is left out.
    frames.count = 1;
    EXPECT_EQ(PictureFacts::Lines(folder.Path("anim.gif").c_str(), &frames).find("Frames"), std::string::npos);
}

// The window's Picture Information: its own lines first, then the facts, all of it
// in an alert that stays on the screen even with a long folder name.
class PictureInformationTest : public wintest::ImageWindowTest {};

TEST_F(PictureInformationTest, AlertShowsTheFactsAndFitsTheScreen)
{
    test::TempFolder folder;
    // A name of 120 letters without a break is what could push the alert beyond the screen's edge.
    std::string deep = folder.Path(std::string(120, 'f'));
    ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
    std::string path = deep + "/photo.jpg";
    WriteBytes(path, test::jpeg_file(test::detailed_picture(64, 48), test::JPEGFixture()));
    auto image = Exiv2::ImageFactory::open(path);
    image->readMetadata();
    image->setExifData(CameraExif());
    image->writeMetadata();

    entry_ref ref;
    ASSERT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK);
    MyWindow* window = new MyWindow(&ref);
    ASSERT_TRUE(wintest::WaitForShown(window));
    // Waits for the window to settle before asking, so that the picture's own facts are there to
    // show.
    ASSERT_TRUE(wintest::WaitUntilIdle(window));
    window->PostMessage(MSG_PICTURE_INFO);
    BAlert* alert = wintest::WaitForAlert();
    ASSERT_NE(alert, nullptr);
    std::string text = alert->Text();
    // The window's own lines come first, with no file facts before them.
    EXPECT_EQ(text.rfind("Picture Information\n\nName:\tphoto.jpg\nFormat:\t", 0), 0u) << text;
    ExpectCameraLines(text);
    EXPECT_NE(text.find("\nFolder:\t" + deep), std::string::npos);
    // The frame is read once the alert is on the screen, when its size and place are settled.
    ASSERT_TRUE(wintest::WaitForShown(alert));
    BRect frame = wintest::InfoOf(alert).frame;
    EXPECT_TRUE(BScreen().Frame().Contains(frame))
        << frame.left << "," << frame.top << " " << frame.right << "," << frame.bottom;
    wintest::EndAllWindows();
}

}  // namespace
