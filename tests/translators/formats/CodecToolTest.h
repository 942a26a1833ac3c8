// The tests that each newer codec's translator passes alike, written once and run
// for each codec: files made by the codec's own encoder read as its own decoder
// reads them (and, when lossless, as the picture they were made from), the files
// the translator writes read back and read by that decoder, and pictures over the
// limit refused and files cut short failed. Each codec's test file describes its
// codec, its cases and what only it does.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "FormatTestSupport.h"

namespace test {

// What a file made by the encoder is held to beside its decoder's reading.
enum class SourceCheck {
    kExact,  // the very picture it was made from
    kNear,   // within the codec's lossy mean error of it
    kNone,   // nothing more (the encoder changed its colours, as grey files do)
};

struct ToolFileCase {
    const char* name;
    uint32 width, height;
    bool alpha;
    const char* options;  // the encoder's
    SourceCheck check;
};

struct WrittenFileCase {
    const char* name;
    uint32 width, height;
    bool alpha;
    bool lossless;
    int32 quality;
};

struct Codec {
    const char* name;
    const char* translator;
    uint32 type;
    const char* suffix;  // of its files, with the dot
    const char* mime;
    // The command lines of the codec's tools: options, PNG in and file out; file
    // in and PNG out.
    std::string (*encodeCommand)(const std::string& options, const std::string& png, const std::string& file);
    std::string (*decodeCommand)(const std::string& file, const std::string& png);
    double lossyMeanError;        // lossy files come within this of their source on average
    int lossyReferenceTolerance;  // how far the translator and the decoder may round apart on lossy files
    int32 effort;                 // the writer's effort setting; 0 leaves it unset
    std::vector<ToolFileCase> toolFiles;
    std::vector<WrittenFileCase> writtenFiles;
    const char* limitOptions;  // the encoder's, for the file the limits are tried on
    size_t shortestCut;        // the shortest length a file is cut to
};

// A file made by the codec's encoder of the source picture, named after `name`.
std::string made_by_encoder(const Codec& codec, const std::string& name, const Picture& source,
                            const std::string& options);
// The codec's decoder's reading of a file.
Picture decoded_by_decoder(const Codec& codec, const std::string& file);

class CodecToolTest : public ::testing::TestWithParam<const Codec*> {};

inline void PrintTo(const Codec* codec, std::ostream* out)
{
    *out << codec->name;
}

// Runs the shared tests for one codec, named after it.
#define INSTANTIATE_CODEC_TOOL_TESTS(codec)                \
    INSTANTIATE_TEST_SUITE_P(                              \
        Tools, CodecToolTest, ::testing::Values(&(codec)), \
        [](const ::testing::TestParamInfo<const Codec*>& info) { return std::string(info.param->name); })

}  // namespace test
