/*
 * Compares two names in one pass, with an index into each: where both have a digit the whole runs
 * are compared as numbers, elsewhere single bytes with ASCII capitals folded. Compare falls back
 * on plain byte order only when the folded comparison ties, so just identical names give zero.
 */
#include "NaturalOrder.h"

#include <cstring>

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

char Folded(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// The end of the digit run that starts at `at`.
size_t DigitsEnd(const std::string& text, size_t at)
{
    while (at < text.size() && IsDigit(text[at]))
        at++;
    return at;
}

// Compares the digit runs a[aStart, aEnd) and b[bStart, bEnd) as numbers of any
// length: leading zeros aside, the longer run is the larger number.
int CompareNumbers(const std::string& a, size_t aStart, size_t aEnd, const std::string& b, size_t bStart, size_t bEnd)
{
    while (aStart < aEnd && a[aStart] == '0')
        aStart++;
    while (bStart < bEnd && b[bStart] == '0')
        bStart++;
    // Nothing is converted to an integer, so no run can overflow: "007" and "12" strip to lengths
    // 1 and 2, and 7 comes first.
    size_t aLength = aEnd - aStart;
    size_t bLength = bEnd - bStart;
    if (aLength != bLength)
        return aLength < bLength ? -1 : 1;
    return memcmp(a.data() + aStart, b.data() + bStart, aLength);
}

}  // namespace

int NaturalOrder::Compare(const std::string& a, const std::string& b)
{
    int folded = CompareFolded(a, b);
    if (folded != 0)
        return folded;
    return a.compare(b);
}

int NaturalOrder::CompareFolded(const std::string& a, const std::string& b)
{
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            size_t aEnd = DigitsEnd(a, i);
            size_t bEnd = DigitsEnd(b, j);
            int numbers = CompareNumbers(a, i, aEnd, b, j, bEnd);
            if (numbers != 0)
                return numbers;
            // Equal numbers may differ in length ("01" and "1"), so each index jumps to its own
            // run's end.
            i = aEnd;
            j = bEnd;
            continue;
        }
        // Unsigned, so that UTF-8 bytes above 0x7F sort after ASCII even where char is signed.
        unsigned char x = (unsigned char)Folded(a[i]);
        unsigned char y = (unsigned char)Folded(b[j]);
        if (x != y)
            return x < y ? -1 : 1;
        i++;
        j++;
    }
    bool aLeft = i < a.size();
    bool bLeft = j < b.size();
    return aLeft == bLeft ? 0 : (aLeft ? 1 : -1);
}
