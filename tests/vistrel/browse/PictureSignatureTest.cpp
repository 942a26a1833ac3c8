// Telling pictures from other files by their first bytes, through the built
// translators, and stepping through a folder of mixed formats with it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "DNGBuilder.h"
#include "FolderList.h"
#include "PictureFiles.h"
#include "PictureSignature.h"
#include "TempFolder.h"
#include "WindowTestSupport.h"

namespace {

void WriteBytes(const std::string& path, const std::vector<uint8>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

class PictureSignatureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wintest::PrepareEnvironment();
        test::Picture picture = test::detailed_picture(40, 30);
        WriteBytes(fFolder.Path("img10.png"), test::png_file(picture, test::PNGFixture()));
        WriteBytes(fFolder.Path("img2.jpg"), test::jpeg_file(picture, test::JPEGFixture()));
        // A large JPEG: only its start is read, and that says what it is.
        WriteBytes(fFolder.Path("img3.jpg"), test::jpeg_file(test::detailed_picture(1200, 900), test::JPEGFixture()));
        // A camera raw file whose data runs well past the first bytes read.
        WriteBytes(fFolder.Path("raw.dng"), test::build_dng(test::detailed_picture(400, 300)));
        fFolder.WriteFile("img1.txt", "not a picture, though it sits among them");
        fFolder.WriteFile("img4.png", "\x89PNG");
        fFolder.WriteFile("empty.png", "");
    }

    test::TempFolder fFolder;
};

TEST_F(PictureSignatureTest, KnowsPicturesFromTheirFirstBytes)
{
    EXPECT_TRUE(PictureSignature::IsPicture(fFolder.Path("img10.png")));
    EXPECT_TRUE(PictureSignature::IsPicture(fFolder.Path("img2.jpg")));
    EXPECT_TRUE(PictureSignature::IsPicture(fFolder.Path("img3.jpg")));
    EXPECT_TRUE(PictureSignature::IsPicture(fFolder.Path("raw.dng")));
    EXPECT_FALSE(PictureSignature::IsPicture(fFolder.Path("img1.txt")));
    EXPECT_FALSE(PictureSignature::IsPicture(fFolder.Path("img4.png")));
    EXPECT_FALSE(PictureSignature::IsPicture(fFolder.Path("empty.png")));
    EXPECT_FALSE(PictureSignature::IsPicture(fFolder.Path("missing.png")));
    EXPECT_FALSE(PictureSignature::IsPicture(fFolder.Path("")));
}

TEST_F(PictureSignatureTest, FolderOfMixedFilesStepsThroughItsPictures)
{
    FolderList list(fFolder.Path("img10.png"));
    list.StartListing();
    std::vector<std::string> reached;
    std::string path;
    for (int i = 0; i < 4 && list.Step(FolderList::kNext, true, &path); i++)
        reached.push_back(path.substr(path.rfind('/') + 1));
    EXPECT_EQ(reached, (std::vector<std::string>{"raw.dng", "img2.jpg", "img3.jpg", "img10.png"}));
}

}  // namespace
