// Pictures of every format cut short, opened in the real program: each gives the
// load alert or the picture as far as it came. Rows that came are the whole
// picture's own; rows that never came keep the bitmap's first contents (zero), never
// leftover memory or made-up pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Bitmap.h"
#include "LoadOutcome.h"
#include "WindowTestSupport.h"

using namespace hardening;
using namespace wintest;

namespace {

const std::string kPictures = std::string(VISTREL_SOURCE_DIR) + "/tests/hardening/truncation/";

// The order rows come in: from the top, from the bottom (BMP), or in passes, scans
// or tiles, which fill the picture everywhere at once.
enum class RowOrder { kTopDown, kBottomUp, kEverywhere };

struct CutPicture {
    const char* file;
    RowOrder order;
};

const CutPicture kCutPictures[] = {
    {"rows.png", RowOrder::kTopDown},       {"interlaced.png", RowOrder::kEverywhere},
    {"baseline.jpg", RowOrder::kTopDown},   {"progressive.jpg", RowOrder::kEverywhere},
    {"rows.gif", RowOrder::kTopDown},       {"interlaced.gif", RowOrder::kEverywhere},
    {"bottom-up.bmp", RowOrder::kBottomUp}, {"strips.tif", RowOrder::kTopDown},
    {"tiled.tif", RowOrder::kEverywhere},   {"lossy.webp", RowOrder::kTopDown},
    {"lossless.webp", RowOrder::kTopDown},  {"rows.ppm", RowOrder::kTopDown},
    {"rows.bits", RowOrder::kTopDown},      {"whole.jxl", RowOrder::kEverywhere},
    {"whole.avif", RowOrder::kEverywhere},  {"whole.heic", RowOrder::kEverywhere},
};

// The last row that came may have been finished with the colours of a row that
// never came (a JPEG's chroma is shared by two rows): it may differ from the whole
// picture's, but no other row may.
const int32 kMostRowsOfTheLastBand = 1;

const uint8* Row(const BBitmap* bitmap, int32 y)
{
    return static_cast<const uint8*>(bitmap->Bits()) + size_t(y) * bitmap->BytesPerRow();
}

bool SameRow(const BBitmap* a, const BBitmap* b, int32 y)
{
    return memcmp(Row(a, y), Row(b, y), size_t(a->BytesPerRow())) == 0;
}

bool ZeroRow(const BBitmap* bitmap, int32 y)
{
    const uint8* row = Row(bitmap, y);
    for (int32 i = 0; i < bitmap->BytesPerRow(); i++) {
        if (row[i] != 0)
            return false;
    }
    return true;
}

// Rows in the order they came: the whole picture's rows, then at most one row
// finished from what never came, then untouched (zero) rows. The count of the picture's own rows, or
// -1 when the rows are not like that.
int32 RowsThatCame(const BBitmap* cut, const BBitmap* whole, RowOrder order, std::string* why)
{
    const int32 height = cut->Bounds().IntegerHeight() + 1;
    auto rowAt = [&](int32 i) { return order == RowOrder::kBottomUp ? height - 1 - i : i; };
    int32 same = 0;
    while (same < height && SameRow(cut, whole, rowAt(same)))
        same++;
    int32 i = same;
    while (i < height && i - same < kMostRowsOfTheLastBand && !ZeroRow(cut, rowAt(i)))
        i++;
    for (; i < height; i++) {
        if (!ZeroRow(cut, rowAt(i))) {
            *why = "row " + std::to_string(rowAt(i)) + " holds pixels that are not the picture's, after "
                   + std::to_string(same) + " rows that are";
            return -1;
        }
    }
    return same;
}

class TruncationTest : public ImageWindowTest {};

}  // namespace

TEST_F(TruncationTest, ACutPictureShowsWhatCameAndNothingElse)
{
    for (const CutPicture& picture : kCutPictures) {
        SCOPED_TRACE(picture.file);
        std::string path = kPictures + picture.file;
        LoadOutcome whole = OpenInWindow(path);
        ASSERT_NE(nullptr, whole.picture) << "the whole picture does not load: " << whole.alertText;
        const size_t size = FileBytes(path).size();
        const int32 height = whole.picture->Bounds().IntegerHeight() + 1;

        for (size_t cut : {size_t(8), size_t(64), size / 4, size / 2, size * 3 / 4, size - 1}) {
            SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + std::to_string(size) + " bytes");
            LoadOutcome outcome = OpenInWindow(CopyOfFile(path, std::string("cut-") + picture.file, cut));
            ASSERT_TRUE(outcome.ended);
            if (outcome.picture == nullptr) {
                EXPECT_TRUE(outcome.alerted);
                EXPECT_FALSE(cut == size / 2 && picture.order != RowOrder::kEverywhere)
                    << "half the file gives no picture: " << outcome.alertText;
                continue;
            }
            ASSERT_EQ(whole.picture->Bounds(), outcome.picture->Bounds());
            ASSERT_EQ(whole.picture->ColorSpace(), outcome.picture->ColorSpace());
            if (picture.order == RowOrder::kEverywhere)
                continue;
            std::string why;
            int32 came = RowsThatCame(outcome.picture.get(), whole.picture.get(), picture.order, &why);
            EXPECT_GE(came, 0) << why;
            if (cut == size / 2) {
                EXPECT_GE(came, height * 2 / 5) << "half the file gives too little of the picture";
            }
        }
    }
}
