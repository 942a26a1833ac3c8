// RowRing: memory laid out as a whole picture's rows that holds only the latest of
// them. A window of physical pages is mapped again and again across a virtual
// range as long as the picture, so the row at byte offset o lives at o modulo the
// window: a codec that wants an output buffer for the whole picture writes where
// it likes, while the rows already handed on are overwritten by later ones instead
// of taking memory. Reading a row is safe as long as fewer than WindowBytes() of
// newer rows were written since.
#pragma once

#include <cstddef>

#include "SupportDefs.h"

class RowRing {
public:
    RowRing();
    ~RowRing();

    // Maps pictureBytes of address space over a window of windowBytes, or of
    // pictureBytes when that is less (rounded up to whole pages). B_NO_MEMORY when
    // the system gives neither.
    status_t Map(size_t pictureBytes, size_t windowBytes);

    uint8* Data() const { return fBase; }
    size_t Size() const { return fSize; }
    size_t WindowBytes() const { return fWindow; }

    RowRing(const RowRing&) = delete;
    RowRing& operator=(const RowRing&) = delete;

private:
    void Unmap();

    int fFile;
    uint8* fBase;
    size_t fSize;
    size_t fWindow;
};
