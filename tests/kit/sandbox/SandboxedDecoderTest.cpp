// Decoding through the decoder process: hostile translators fault only their decoder,
// keeping the rows they delivered; real pictures come out as they do in process.
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "BitmapStream.h"
#include "DecodeReceiver.h"
#include "DecoderProtocol.h"
#include "FileDescriptorIO.h"
#include "SandboxedDecoder.h"
#include "TranslatorRoster.h"

namespace {

// Before main, so that the server is forked while the process has one thread.
const bool kServerStarted = start_decoder_server() == B_OK;

const std::string kScratch = VISTREL_BUILD_DIR "/tests/sandbox-scratch";

std::string write_file(const std::string& name, const std::string& bytes)
{
    std::string path = kScratch + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

struct Opened {
    explicit Opened(const std::string& path) : fd(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~Opened() { close(fd); }
    int fd;
};

DecodeOptions hostile_options(const std::string& behaviour)
{
    DecodeOptions options;
    options.translatorFolders = VISTREL_BUILD_DIR "/tests/hostile-translators/" + behaviour;
    options.limits.cpuSeconds = 2;
    options.limits.stallMilliseconds = 1500;
    options.limits.addressSpace = 1ull << 30;
    return options;
}

void expect_good_rows(const SandboxedDecoder& decoder)
{
    DecodedPicture* picture = decoder.Picture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Width(), 8u);
    EXPECT_EQ(picture->Height(), 64u);
    EXPECT_EQ(picture->RowsArrived(), 16u);
    EXPECT_FALSE(picture->RowArrived(16));
    const unsigned char* bits = (const unsigned char*)picture->Bits();
    for (int i = 0; i < 16 * 32; i++)
        ASSERT_EQ(bits[i], 0x5A) << "byte " << i;
}

struct HostileCase {
    const char* behaviour;
    DecoderFault fault;
    status_t status;
    uint32 cpuSeconds = 2;
};

class HostileTranslatorTest : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileTranslatorTest, FaultStaysInTheDecoderAndKeepsTheRowsDelivered)
{
    ASSERT_TRUE(kServerStarted);
    std::string path = write_file("hostile", "HOSTILE\n/nonexistent\n");
    Opened file(path);
    SandboxedDecoder decoder;
    DecodeOptions options = hostile_options(GetParam().behaviour);
    options.limits.cpuSeconds = GetParam().cpuSeconds;
    status_t status = decoder.Decode(file.fd, options);
    EXPECT_EQ(status, GetParam().status);
    EXPECT_EQ(decoder.Fault(), GetParam().fault) << "wait status " << decoder.WaitStatus();
    expect_good_rows(decoder);
}

// Opening a file fails inside (EACCES), making a socket or starting a program ends
// the decoder by its filter; using up CPU time, or none at all, ends it by the watch.
INSTANTIATE_TEST_SUITE_P(Behaviours, HostileTranslatorTest,
                         testing::Values(HostileCase{"crash", DecoderFault::kCrashed, B_ILLEGAL_DATA},
                                         HostileCase{"loop", DecoderFault::kCpuLimit, B_ILLEGAL_DATA},
                                         HostileCase{"stall", DecoderFault::kStalled, B_ILLEGAL_DATA},
                                         HostileCase{"allocate", DecoderFault::kNone, B_NO_MEMORY, 60},
                                         HostileCase{"open", DecoderFault::kNone, B_PERMISSION_DENIED},
                                         HostileCase{"socket", DecoderFault::kKilledByFilter, B_ILLEGAL_DATA},
                                         HostileCase{"exec", DecoderFault::kKilledByFilter, B_ILLEGAL_DATA}),
                         [](const testing::TestParamInfo<HostileCase>& info) { return info.param.behaviour; });

TEST(SandboxedDecoderTest, AFileReadableInProcessCannotBeOpenedByTheDecoder)
{
    std::string secret = write_file("secret", "the user's private key");
    std::string path = write_file("opener", "HOSTILE\n" + secret + "\n");
    Opened file(path);

    BTranslatorRoster inProcess;
    inProcess.AddTranslators(VISTREL_BUILD_DIR "/tests/hostile-translators/open");
    FileDescriptorIO source(file.fd);
    BBitmapStream stream;
    EXPECT_EQ(inProcess.Translate(&source, nullptr, nullptr, &stream, B_TRANSLATOR_BITMAP), B_OK);

    SandboxedDecoder decoder;
    EXPECT_EQ(decoder.Decode(file.fd, hostile_options("open")), B_PERMISSION_DENIED);
    expect_good_rows(decoder);
}

std::vector<std::string> files_in(const std::string& folder)
{
    std::vector<std::string> files;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            struct stat st;
            std::string path = folder + "/" + entry->d_name;
            if (entry->d_name[0] != '.' && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
                files.push_back(path);
        }
        closedir(dir);
    }
    return files;
}

// The hostile-file, truncation and suite pictures, whole and cut in half, give the
// same status and the same pixels through the decoder as in process.
TEST(SandboxedDecoderTest, PicturesDecodeAsInProcess)
{
    ASSERT_TRUE(kServerStarted);
    std::vector<std::string> pictures;
    for (const char* folder : {"/tests/hardening/hostile", "/tests/hardening/truncation", "/tests/testdata/pngsuite"}) {
        for (const std::string& file : files_in(VISTREL_SOURCE_DIR + std::string(folder)))
            pictures.push_back(file);
    }
    ASSERT_GT(pictures.size(), 20u);
    int index = 0;
    for (const std::string& original : pictures) {
        std::ifstream in(original, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (size_t length : {bytes.size(), bytes.size() / 2}) {
            std::string path = write_file("picture" + std::to_string(index++), bytes.substr(0, length));
            Opened file(path);
            FileDescriptorIO source(file.fd);
            BBitmapStream stream;
            status_t expected =
                BTranslatorRoster::Default()->Translate(&source, nullptr, nullptr, &stream, B_TRANSLATOR_BITMAP);
            BBitmap* bitmap = nullptr;
            stream.DetachBitmap(&bitmap);
            std::unique_ptr<BBitmap> inProcess(bitmap);

            SandboxedDecoder decoder;
            EXPECT_EQ(decoder.Decode(file.fd, DecodeOptions()), expected) << original << " cut at " << length;
            EXPECT_EQ(decoder.Fault(), DecoderFault::kNone) << original;
            ASSERT_EQ(decoder.Picture() != nullptr, inProcess != nullptr) << original;
            if (inProcess != nullptr) {
                ASSERT_EQ(decoder.Picture()->Length(), (size_t)inProcess->BitsLength()) << original;
                EXPECT_EQ(memcmp(decoder.Picture()->Bits(), inProcess->Bits(), decoder.Picture()->Length()), 0)
                    << original << " cut at " << length;
            }
        }
    }
}

TEST(SandboxedDecoderTest, IdentifyOnlyNamesTheFormat)
{
    Opened file(VISTREL_SOURCE_DIR "/tests/hardening/truncation/rows.png");
    DecodeOptions options;
    options.identifyOnly = true;
    SandboxedDecoder decoder;
    EXPECT_EQ(decoder.Decode(file.fd, options), B_OK);
    EXPECT_TRUE(decoder.Identified());
    EXPECT_STREQ(decoder.Info().MIME, "image/png");
    EXPECT_EQ(decoder.Picture(), nullptr);
}

// #pragma mark - the viewer's side of the exchange, message by message

int memfd_of(size_t size, bool sealed)
{
    int fd = memfd_create("test", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    ftruncate(fd, (off_t)size);
    if (sealed)
        fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK);
    return fd;
}

decoder_protocol::Header header_of(uint32 width, uint32 height)
{
    decoder_protocol::Header header;
    header.bitmap.magic = B_TRANSLATOR_BITMAP;
    header.bitmap.bounds = BRect(0, 0, width - 1, height - 1);
    header.bitmap.rowBytes = width * 4;
    header.bitmap.colors = B_RGB32;
    header.bitmap.dataSize = width * 4 * height;
    return header;
}

struct ReceiverCase {
    const char* name;
    size_t memfdSize;
    bool sealed;
    int32 firstRow;
    int32 rowCount;
    bool accepted;
};

class DecodeReceiverTest : public testing::TestWithParam<ReceiverCase> {};

TEST_P(DecodeReceiverTest, ChecksTheMemfdAndTheRows)
{
    const ReceiverCase& c = GetParam();
    SandboxedDecoder outcome;
    DecodeReceiver receiver(&outcome, 0, nullptr);
    decoder_protocol::Header header = header_of(4, 4);
    int memfd = memfd_of(c.memfdSize, c.sealed);
    bool headerTaken = receiver.Receive(&header, sizeof(header), &memfd, 1);
    decoder_protocol::Rows rows;
    rows.first = c.firstRow;
    rows.count = c.rowCount;
    bool rowsTaken = headerTaken && receiver.Receive(&rows, sizeof(rows), nullptr, 0);
    EXPECT_EQ(rowsTaken, c.accepted);
    EXPECT_EQ(receiver.Refused(), !c.accepted);
}

INSTANTIATE_TEST_SUITE_P(Cases, DecodeReceiverTest,
                         testing::Values(ReceiverCase{"sound", 64, true, 0, 4, true},
                                         ReceiverCase{"memfd_too_small", 48, true, 0, 1, false},
                                         ReceiverCase{"memfd_too_large", 4096, true, 0, 1, false},
                                         ReceiverCase{"memfd_not_sealed", 64, false, 0, 1, false},
                                         ReceiverCase{"rows_past_the_end", 64, true, 2, 3, false},
                                         ReceiverCase{"negative_row", 64, true, -1, 1, false},
                                         ReceiverCase{"no_rows", 64, true, 0, 0, false},
                                         ReceiverCase{"count_overflowing", 64, true, 3, 0x7FFFFFFF, false}),
                         [](const testing::TestParamInfo<ReceiverCase>& info) { return info.param.name; });

TEST(DecodeReceiverTest, RefusesRowsBeforeAHeaderAndASecondHeader)
{
    SandboxedDecoder outcome;
    DecodeReceiver receiver(&outcome, 0, nullptr);
    decoder_protocol::Rows rows;
    rows.count = 1;
    EXPECT_FALSE(receiver.Receive(&rows, sizeof(rows), nullptr, 0));

    DecodeReceiver again(&outcome, 0, nullptr);
    decoder_protocol::Header header = header_of(4, 4);
    int first = memfd_of(64, true);
    int second = memfd_of(64, true);
    EXPECT_TRUE(again.Receive(&header, sizeof(header), &first, 1));
    EXPECT_FALSE(again.Receive(&header, sizeof(header), &second, 1));
}

}  // namespace
