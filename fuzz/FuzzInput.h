// FuzzInput: takes numbers and byte runs off the front of a fuzzer's input, so one
// input can describe a sequence of operations. Once the input is used up every
// number is 0 and every run is empty, so a harness always comes to an end.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : fData(data), fLeft(size) {}

    bool Empty() const { return fLeft == 0; }
    size_t Left() const { return fLeft; }

    template <typename T>
    T Take()
    {
        T value = 0;
        size_t count = fLeft < sizeof(T) ? fLeft : sizeof(T);
        memcpy(&value, fData, count);
        fData += count;
        fLeft -= count;
        return value;
    }

    bool TakeBool() { return (Take<uint8_t>() & 1) != 0; }

    // A number from 0 to limit - 1 (0 when limit is 0).
    uint32_t TakeBelow(uint32_t limit) { return limit == 0 ? 0 : Take<uint32_t>() % limit; }

    // Up to `wanted` bytes; *length says how many there are.
    const uint8_t* TakeBytes(size_t wanted, size_t* length)
    {
        size_t count = wanted < fLeft ? wanted : fLeft;
        const uint8_t* bytes = fData;
        fData += count;
        fLeft -= count;
        *length = count;
        return bytes;
    }

    // Whatever is left.
    const uint8_t* TakeRest(size_t* length) { return TakeBytes(fLeft, length); }

    // `count` bytes: the input's own as far as they go, then a fixed pattern.
    std::vector<uint8_t> TakeFilled(size_t count)
    {
        static const std::vector<uint8_t> pattern = [] {
            std::vector<uint8_t> bytes(1 << 16);
            for (size_t i = 0; i < bytes.size(); i++)
                bytes[i] = uint8_t(i * 37 + (i >> 8));
            return bytes;
        }();
        size_t length = 0;
        const uint8_t* bytes = TakeBytes(count, &length);
        std::vector<uint8_t> filled(count);
        if (length > 0)
            memcpy(filled.data(), bytes, length);
        for (size_t done = length; done < count;) {
            size_t piece = std::min(count - done, pattern.size());
            memcpy(filled.data() + done, pattern.data(), piece);
            done += piece;
        }
        return filled;
    }

private:
    const uint8_t* fData;
    size_t fLeft;
};
