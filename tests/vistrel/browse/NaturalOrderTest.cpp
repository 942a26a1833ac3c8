/*
 * Checks the comparison on pairs of names and as the ordering for std::sort: digit runs count by
 * value, letters regardless of case, and bytes settle ties.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "NaturalOrder.h"

namespace {

struct OrderCase {
    const char* before;
    const char* after;
};

TEST(NaturalOrderTest, PairsComeInTheOrderPeopleExpect)
{
    // The pair of 20 and 21 digits exceeds 64 bits, so turning digit runs into integers would not
    // do.
    const OrderCase cases[] = {
        {"img2", "img10"},   {"img9.png", "img10.png"},
        {"a", "B"},          {"b", "C"},
        {"Photo", "photo2"}, {"x1y2", "x1y10"},
        {"file", "file1"},   {"1", "a"},
        {"img007", "img8"},  {"99999999999999999999", "100000000000000000000"},
        {"a.png", "a1.png"}, {"A1", "a01"},  // equal as numbers and letters: byte order decides
        {"IMG", "img"},
    };
    for (const OrderCase& c : cases) {
        EXPECT_LT(NaturalOrder::Compare(c.before, c.after), 0) << c.before << " < " << c.after;
        // Swapped arguments must turn the sign round, as std::sort relies on a consistent order.
        EXPECT_GT(NaturalOrder::Compare(c.after, c.before), 0) << c.after << " > " << c.before;
    }
    EXPECT_EQ(NaturalOrder::Compare("same10", "same10"), 0);
}

TEST(NaturalOrderTest, SortsAFolderOfNames)
{
    std::vector<std::string> names = {"img10.jpg", "IMG1.jpg", "img2.png", "Img02.gif", "b.webp", "a.tiff", "img1.jpg"};
    std::sort(names.begin(), names.end(), NaturalOrder());
    std::vector<std::string> expected = {"a.tiff",    "b.webp",   "IMG1.jpg", "img1.jpg",
                                         "Img02.gif", "img2.png", "img10.jpg"};
    EXPECT_EQ(names, expected);
}

}  // namespace
