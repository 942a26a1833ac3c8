// TIFFStream: libtiff's view of a BPositionIO, through its client procedures.
// Offsets count from the stream's position when the TIFFStream was made, so a
// TIFF file can sit anywhere in a stream. libtiff's messages are kept from the
// terminal; they are of no use to a person looking at a picture.
#pragma once

#include <tiffio.h>

#include "SupportDefs.h"

class BPositionIO;

class TIFFStream {
public:
    explicit TIFFStream(BPositionIO* stream);

    // mode is libtiff's: "rm" to read, "w" to write. limit caps any single
    // allocation libtiff makes. nullptr when libtiff refuses the data.
    TIFF* Open(const char* mode, uint64 limit);

    // The first failure of the stream itself, B_OK when it had none.
    status_t StreamStatus() const { return fStatus; }

private:
    static tmsize_t Read(thandle_t handle, void* buffer, tmsize_t size);
    static tmsize_t Write(thandle_t handle, void* buffer, tmsize_t size);
    static toff_t Seek(thandle_t handle, toff_t offset, int whence);
    static int Close(thandle_t handle);
    static toff_t Size(thandle_t handle);
    static int Map(thandle_t handle, void** base, toff_t* size);
    static void Unmap(thandle_t handle, void* base, toff_t size);
    static int Quiet(TIFF* tiff, void* data, const char* module, const char* format, va_list arguments);

    BPositionIO* fStream;
    off_t fBase;
    uint64 fPosition;
    status_t fStatus;
};
