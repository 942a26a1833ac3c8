// Rows reach the bitmap stream in the order the codec decodes them, each in a
// write of its own (or a band of whole rows): plain files from top to bottom once,
// interlaced and progressive files once a pass, each pass over the whole picture.

#include "TranslatorRoster.h"
#include "TranslatorTestSupport.h"

using namespace test;

namespace {

const off_t kHeaderSize = 32;

// Runs of writes that each start where the one before ended.
std::vector<std::vector<RecordingStream::Write>> passes_of(const std::vector<RecordingStream::Write>& writes)
{
    std::vector<std::vector<RecordingStream::Write>> passes;
    off_t next = -1;
    for (const RecordingStream::Write& write : writes) {
        if (write.position != next)
            passes.emplace_back();
        passes.back().push_back(write);
        next = write.position + (off_t)write.size;
    }
    return passes;
}

struct Recorded {
    status_t status;
    std::vector<RecordingStream::Write> writes;
    off_t rowBytes;
    off_t end;
};

Recorded record_decoding(const std::vector<uint8>& file)
{
    BMemoryIO source(file.data(), file.size());
    RecordingStream stream;
    Recorded recorded;
    recorded.status = roster()->Translate(&source, nullptr, nullptr, &stream, B_TRANSLATOR_BITMAP);
    recorded.writes = stream.writes;
    Decoded decoded = decode_bytes(file);
    recorded.rowBytes = (off_t)decoded.picture.width * 4;
    recorded.end = kHeaderSize + recorded.rowBytes * decoded.picture.height;
    return recorded;
}

// Every write of a pass holds whole rows, and the pass runs from the first row to
// the last.
void expect_whole_picture_passes(const Recorded& recorded, size_t minimumPasses, size_t maximumPasses)
{
    ASSERT_EQ(recorded.status, B_OK);
    ASSERT_FALSE(recorded.writes.empty());
    EXPECT_EQ(recorded.writes[0].position, 0);
    EXPECT_EQ(recorded.writes[0].size, (size_t)kHeaderSize);
    std::vector<RecordingStream::Write> rows(recorded.writes.begin() + 1, recorded.writes.end());
    auto passes = passes_of(rows);
    EXPECT_GE(passes.size(), minimumPasses);
    EXPECT_LE(passes.size(), maximumPasses);
    for (const auto& pass : passes) {
        EXPECT_EQ(pass.front().position, kHeaderSize);
        EXPECT_EQ(pass.back().position + (off_t)pass.back().size, recorded.end);
        for (const RecordingStream::Write& write : pass)
            EXPECT_EQ(write.size % recorded.rowBytes, 0u);
    }
}

std::vector<uint8> jpeg_file(bool progressive)
{
    Picture picture(64, 40);
    for (uint32 y = 0; y < picture.height; y++)
        for (uint32 x = 0; x < picture.width; x++)
            picture.At(x, y) = {(uint8)(x * 4), (uint8)(y * 6), (uint8)(x + y), 255};
    BMallocIO bits;
    write_bits_stream(picture, B_RGB32, &bits);
    BMessage settings;
    settings.AddBool("progressive", progressive);
    BMallocIO file;
    EXPECT_EQ(encode_with("JPEG images", &bits, 'JPEG', &file, &settings), B_OK);
    return bytes_of(file);
}

TEST(RowOrder, PlainPNGWritesEachRowInTurn)
{
    Recorded recorded = record_decoding(read_file(testdata_path("pngsuite/basn2c08.png")));
    expect_whole_picture_passes(recorded, 1, 1);
    ASSERT_EQ(recorded.writes.size(), 1u + 32u);
    for (size_t i = 1; i < recorded.writes.size(); i++)
        EXPECT_EQ(recorded.writes[i].size, (size_t)recorded.rowBytes);
}

TEST(RowOrder, BaselineJPEGWritesRowsTopToBottom)
{
    Recorded recorded = record_decoding(jpeg_file(false));
    expect_whole_picture_passes(recorded, 1, 1);
    // libjpeg hands out a few rows at a time, never more than an MCU row (16).
    EXPECT_GE(recorded.writes.size(), 1u + 40u / 16u);
    for (size_t i = 1; i < recorded.writes.size(); i++)
        EXPECT_LE(recorded.writes[i].size, 16u * recorded.rowBytes);
}

TEST(RowOrder, InterlacedPNGWritesSevenPassesOverThePicture)
{
    Recorded recorded = record_decoding(read_file(testdata_path("pngsuite/ibasn2c08.png")));
    expect_whole_picture_passes(recorded, 7, 7);
}

TEST(RowOrder, ProgressiveJPEGWritesAPassPerShownScan)
{
    // libjpeg's simple progression has ten scans: shown at 1, 2, 4, 8 and the last.
    Recorded recorded = record_decoding(jpeg_file(true));
    expect_whole_picture_passes(recorded, 5, 5);
}

}  // namespace
