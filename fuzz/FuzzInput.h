// FuzzInput: takes numbers and byte runs off the front of a fuzzer's input, so one
// input can describe a sequence of operations. Once the input is used up every
// number is 0 and every run is empty, so a harness always comes to an end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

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

private:
    const uint8_t* fData;
    size_t fLeft;
};
