#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Bitmap.h"
#include "FuzzEntries.h"
#include "FuzzInput.h"
#include "FuzzPictures.h"
#include "Invoker.h"
#include "Message.h"
#include "ProgressiveBitmapStream.h"

namespace {

const size_t kLongestWrite = 70000;

enum Operation {
    kWriteAt,
    kWrite,
    kSeek,
    kSetSize,
    kReadAt,
    kWriteHeader,
    kForceErrors,
    kLookAtBitmap,
    kOperationCount
};

// A position near something the stream knows, or anywhere.
off_t TakePosition(FuzzInput& input, const ProgressiveBitmapStream& stream)
{
    off_t size = 0;
    stream.GetSize(&size);
    switch (input.TakeBelow(5)) {
        case 0:
            return off_t(input.Take<uint16_t>());
        case 1:
            return size + off_t(input.Take<int8_t>());
        case 2:
            return 32 + off_t(input.Take<uint16_t>());
        case 3:
            return stream.Position() + off_t(input.Take<int8_t>());
        default:
            return input.Take<int64_t>();
    }
}

// Bytes to write: the input's own as far as they go, then a pattern.
std::vector<uint8_t> TakeWriteBytes(FuzzInput& input)
{
    size_t wanted = input.TakeBelow(8) == 0 ? input.Take<uint32_t>() % kLongestWrite : input.Take<uint8_t>();
    return input.TakeFilled(wanted);
}

void WriteHeader(FuzzInput& input, ProgressiveBitmapStream& stream)
{
    FuzzBitsHeader header = TakeBitsHeader(input, TakeColorSpace(input), 1 + input.Take<uint8_t>());
    std::vector<uint8_t> bytes = header.Bytes();
    // In one piece, or in pieces at their own offsets as some writers send it.
    uint32_t piece = 1 + input.TakeBelow(32);
    for (uint32_t offset = 0; offset < bytes.size(); offset += piece) {
        uint32_t length = std::min<uint32_t>(piece, uint32_t(bytes.size()) - offset);
        stream.WriteAt(offset, bytes.data() + offset, length);
    }
}

// A bitmap the stream made must have every byte it counts.
void LookAtBitmap(const BBitmap* bitmap)
{
    if (bitmap != nullptr) {
        const uint8_t* bits = static_cast<const uint8_t*>(bitmap->Bits());
        int32 length = bitmap->BitsLength();
        if (bits == nullptr || length <= 0) {
            fprintf(stderr, "the stream announced a bitmap without pixels\n");
            abort();
        }
        volatile uint8_t sink = bits[0] ^ bits[length - 1];
        (void)sink;
    }
}

void RunOperation(FuzzInput& input, ProgressiveBitmapStream& stream)
{
    switch (input.TakeBelow(kOperationCount)) {
        case kWriteAt: {
            off_t pos = TakePosition(input, stream);
            std::vector<uint8_t> bytes = TakeWriteBytes(input);
            ssize_t result = stream.WriteAt(pos, bytes.data(), bytes.size());
            if (result > ssize_t(bytes.size())) {
                fprintf(stderr, "WriteAt took more bytes than it was given\n");
                abort();
            }
            break;
        }
        case kWrite: {
            std::vector<uint8_t> bytes = TakeWriteBytes(input);
            stream.Write(bytes.data(), bytes.size());
            break;
        }
        case kSeek: {
            off_t pos = input.TakeBool() ? TakePosition(input, stream) : input.Take<int64_t>();
            stream.Seek(pos, input.TakeBelow(4));
            break;
        }
        case kSetSize:
            stream.SetSize(TakePosition(input, stream));
            break;
        case kReadAt: {
            uint8_t buffer[64];
            off_t pos = TakePosition(input, stream);
            // A loading stream gives back only pixel bytes it holds, never the header.
            ssize_t got = stream.ReadAt(pos, buffer, sizeof(buffer));
            off_t size = 0;
            stream.GetSize(&size);
            if (got >= 0 && (pos < 32 || stream.Bitmap() == nullptr || pos + got > size)) {
                fprintf(stderr, "a loading stream served a read outside its pixels\n");
                abort();
            }
            break;
        }
        case kWriteHeader:
            WriteHeader(input, stream);
            break;
        case kForceErrors:
            if (input.TakeBelow(4) == 0)
                stream.ForceErrors();
            break;
        case kLookAtBitmap:
            LookAtBitmap(stream.Bitmap());
            break;
    }
    // Header bytes move the position before the stream knows its size.
    off_t size = 0;
    stream.GetSize(&size);
    size = std::max<off_t>(size, 32);
    if (stream.Position() < 0 || stream.Position() > size) {
        fprintf(stderr, "the position %lld left the stream of %lld bytes\n", (long long)stream.Position(),
                (long long)size);
        abort();
    }
}

}  // namespace

int FuzzStreamWrites(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    uint8_t mode = input.Take<uint8_t>();
    bool dither = (mode & 1) != 0;
    bool keep = (mode & 2) != 0;
    // Invokers without a target: the stream's messages are made and sent nowhere.
    BInvoker* created = (mode & 4) != 0 ? new BInvoker(new BMessage('bmcr'), nullptr, nullptr) : nullptr;
    BInvoker* update = (mode & 4) != 0 ? new BInvoker(new BMessage('uprc'), nullptr, nullptr) : nullptr;
    std::unique_ptr<ProgressiveBitmapStream> stream(new ProgressiveBitmapStream(created, update, dither, keep));
    for (int steps = 0; !input.Empty() && steps < 256; steps++)
        RunOperation(input, *stream);
    LookAtBitmap(stream->Bitmap());
    // The stream deletes its bitmaps unless they were taken over; both ways are taken.
    // Bitmaps taken over outlive the stream, as the image window's do.
    if ((mode & 8) != 0) {
        std::unique_ptr<BBitmap> bitmap(stream->Bitmap());
        std::unique_ptr<BBitmap> original(stream->OriginalBitmap());
        LookAtBitmap(original.get());
        stream->SetDispose(false, false);
        stream.reset();
    }
    return 0;
}
