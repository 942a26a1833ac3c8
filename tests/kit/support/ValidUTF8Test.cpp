/*
 * Checks the UTF-8 test, the repair and the length of a single character against fixed byte
 * strings. Well-formed text must pass and come back unchanged, while broken text must fail, be
 * repaired byte by byte and then pass.
 */
#include <gtest/gtest.h>

#include <string>

#include "ValidUTF8.h"

namespace {

const std::string kReplacement = "\xEF\xBF\xBD";

TEST(ValidUTF8Test, WellFormedTextIsKeptAsItIs)
{
    // The literal before "e" is split because a hex escape takes in every hex digit that follows:
    // "\x9Fe" would be read as one escape.
    const char* cases[] = {
        "",
        "plain.png",
        "caf\xC3\xA9.jpg",
        "Stra\xC3\x9F"
        "e",
        "\xE2\x82\xAC 5",
        "Holiday \xE2\x80\x93 beach.png",
        "\xE2\x80\x94",
        "\xF0\x9F\x8C\x8A.png",
        "\xE5\x86\x99\xE7\x9C\x9F.jpg",
        "\xF4\x8F\xBF\xBF",  // U+10FFFF, the last code point
    };
    for (const char* text : cases) {
        EXPECT_TRUE(is_valid_utf8(text)) << text;
        EXPECT_EQ(text, valid_utf8(text));
    }
}

TEST(ValidUTF8Test, EveryByteOutsideACharacterBecomesOneReplacement)
{
    // Replacements count bytes, not broken sequences: E2 82 before "x" gives two, and the "x"
    // itself is kept.
    const struct {
        std::string bytes;
        std::string shown;
    } cases[] = {
        {"caf\xE9.jpg", "caf" + kReplacement + ".jpg"},  // Latin-1 é
        {"\xFF\xFE", kReplacement + kReplacement},       // never in UTF-8
        {"a\x80"
         "b",
         "a" + kReplacement + "b"},  // lone continuation
        {"\xC3", kReplacement},      // cut at the end
        {"\xE2\x82"
         "x",
         kReplacement + kReplacement + "x"},                                              // cut inside
        {"\xC0\xAF", kReplacement + kReplacement},                                        // overlong '/'
        {"\xED\xA0\x80", kReplacement + kReplacement + kReplacement},                     // a surrogate
        {"\xF4\x90\x80\x80", kReplacement + kReplacement + kReplacement + kReplacement},  // past U+10FFFF
        {"\xE9t\xC3\xA9", kReplacement + "t\xC3\xA9"},                                    // mixed
    };
    for (const auto& each : cases) {
        EXPECT_FALSE(is_valid_utf8(each.bytes)) << each.bytes;
        std::string shown = valid_utf8(each.bytes);
        EXPECT_EQ(each.shown, shown) << each.bytes;
        EXPECT_TRUE(is_valid_utf8(shown));
    }
}

TEST(ValidUTF8Test, CharacterLengthStopsAtTheGivenLength)
{
    EXPECT_EQ(3u, utf8_character_length("\xE2\x80\x93", 3));
    // With only two of the three bytes in reach the answer is 0, not 2: a partial character has no
    // length.
    EXPECT_EQ(0u, utf8_character_length("\xE2\x80\x93", 2));
    EXPECT_EQ(0u, utf8_character_length("", 0));
}

}  // namespace
