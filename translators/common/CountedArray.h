// CountedArray: a constant array that a translator defines once and names in its
// definition, together with the number of its elements, which the compiler takes
// from the array itself, so that no count written by hand can disagree with it.
// It refers to the array without copying it; the array is a static constant.
#pragma once

#include <cstddef>

#include "SupportDefs.h"

namespace translators {

template <typename T>
class CountedArray {
public:
    // No elements.
    constexpr CountedArray() : fItems(nullptr), fCount(0) {}

    template <size_t N>
    constexpr CountedArray(const T (&items)[N]) : fItems(items), fCount(int32(N))
    {
    }

    constexpr const T* Items() const { return fItems; }  // nullptr when there are none
    constexpr int32 Count() const { return fCount; }
    constexpr bool IsEmpty() const { return fCount == 0; }
    constexpr const T& operator[](int32 index) const { return fItems[index]; }
    constexpr const T* begin() const { return fItems; }
    constexpr const T* end() const { return fItems + fCount; }

private:
    const T* fItems;
    int32 fCount;
};

}  // namespace translators
