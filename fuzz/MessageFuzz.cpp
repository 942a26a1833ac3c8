/*
 * Feeds the input to BMessage::Unflatten and aborts when a result breaks a rule. An accepted
 * message has its fields walked, then is flattened, read back and copied, and the flat bytes of
 * all three must agree. A refused one must leave its target untouched.
 */
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "DataIO.h"
#include "FuzzEntries.h"
#include "Message.h"

namespace {

// Expects a message that holds valid content; failure aborts instead of returning, so callers can
// compare the results directly.
std::vector<char> FlatBytes(const BMessage& message)
{
    ssize_t size = message.FlattenedSize();
    if (size <= 0) {
        fprintf(stderr, "an unflattened message has no flat size (%zd)\n", size);
        abort();
    }
    std::vector<char> bytes(static_cast<size_t>(size));
    if (message.Flatten(bytes.data(), size) != B_OK) {
        fprintf(stderr, "an unflattened message does not flatten again\n");
        abort();
    }
    return bytes;
}

// Walks every field through the inspection calls that take what a file gave.
void InspectFields(const BMessage& message)
{
    char* name = nullptr;
    type_code type = 0;
    int32 count = 0;
    for (int32 i = 0; message.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
        for (int32 j = 0; j < count; j++) {
            const void* data = nullptr;
            ssize_t length = 0;
            if (message.FindData(name, type, j, &data, &length) != B_OK) {
                fprintf(stderr, "field '%s' value %d is counted but cannot be found\n", name, int(j));
                abort();
            }
        }
        // Tried on fields of every type, so failure is expected and the status is ignored.
        BMessage nested;
        message.FindMessage(name, &nested);
    }
}

}  // namespace

int FuzzMessageUnflatten(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    // The what code is a marker: after a refused read it must still be 'fuzz'.
    BMessage message('fuzz');
    if (message.Unflatten(bytes, ssize_t(size)) == B_OK) {
        InspectFields(message);
        std::vector<char> flat = FlatBytes(message);
        BMessage again;
        // Compared with the first flattening, not the raw input, which may encode the same message
        // differently.
        if (again.Unflatten(flat.data(), ssize_t(flat.size())) != B_OK || FlatBytes(again) != flat) {
            fprintf(stderr, "a flattened message does not read back the same\n");
            abort();
        }
        BMessage copy(message);
        if (FlatBytes(copy) != flat) {
            fprintf(stderr, "a copied message flattens differently\n");
            abort();
        }
    } else if (message.what != 'fuzz' || !message.IsEmpty()) {
        fprintf(stderr, "a refused message changed the message it was read into\n");
        abort();
    }

    BMemoryIO stream(data, size);
    BMessage fromStream;
    // The status is ignored here: only a fault inside the stream reader counts.
    fromStream.Unflatten(&stream);
    return 0;
}
