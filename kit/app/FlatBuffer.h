// Little-endian byte writing and bounds-checked reading for the kit's flat forms
// (flattened messages, entry refs and messengers inside them). The reader never
// reads past its end: every read reports whether the bytes were there.
#pragma once

#include <cstring>
#include <vector>

#include "SupportDefs.h"

class FlatWriter {
public:
    explicit FlatWriter(std::vector<char>* out) : fOut(out) {}

    void UInt8(uint8 value) { fOut->push_back((char)value); }
    void UInt32(uint32 value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            fOut->push_back((char)(value >> shift));
    }
    void UInt64(uint64 value)
    {
        UInt32((uint32)value);
        UInt32((uint32)(value >> 32));
    }
    void Bytes(const void* data, size_t size)
    {
        const char* bytes = (const char*)data;
        fOut->insert(fOut->end(), bytes, bytes + size);
    }

private:
    std::vector<char>* fOut;
};

class FlatReader {
public:
    FlatReader(const char* data, size_t size) : fData(data), fLeft(size) {}

    size_t Left() const { return fLeft; }
    const char* Here() const { return fData; }

    bool UInt8(uint8* value)
    {
        if (fLeft < 1)
            return false;
        *value = (uint8)fData[0];
        Skip(1);
        return true;
    }
    bool UInt32(uint32* value)
    {
        if (fLeft < 4)
            return false;
        uint32 result = 0;
        for (int i = 3; i >= 0; i--)
            result = (result << 8) | (uint8)fData[i];
        *value = result;
        Skip(4);
        return true;
    }
    bool UInt64(uint64* value)
    {
        uint32 low, high;
        if (fLeft < 8 || !UInt32(&low) || !UInt32(&high))
            return false;
        *value = ((uint64)high << 32) | low;
        return true;
    }
    // Points at the next size bytes without copying them.
    bool Bytes(size_t size, const char** bytes)
    {
        if (fLeft < size)
            return false;
        *bytes = fData;
        Skip(size);
        return true;
    }

private:
    void Skip(size_t size)
    {
        fData += size;
        fLeft -= size;
    }

    const char* fData;
    size_t fLeft;
};
