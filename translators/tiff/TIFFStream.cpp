/*
 * Lets libtiff read and write a BPositionIO through callbacks that get the TIFFStream itself as
 * their handle. fPosition is libtiff's file position, moved by Read, Write and Seek and counted
 * from fBase. The first stream error stays in fStatus, since libtiff itself only learns that a
 * call failed.
 */
#include "TIFFStream.h"

#include <stdio.h>

#include "DataIO.h"

TIFFStream::TIFFStream(BPositionIO* stream) : fStream(stream), fBase(stream->Position()), fPosition(0), fStatus(B_OK)
{
    // A stream that cannot tell its position is taken to start at 0.
    if (fBase < 0)
        fBase = 0;
}

TIFF* TIFFStream::Open(const char* mode, uint64 limit)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr)
        return nullptr;
    // tmsize_t is signed, so a larger limit is cut to INT64_MAX rather than turning negative.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, (tmsize_t)min_c<uint64>(limit, INT64_MAX));
    TIFFOpenOptionsSetErrorHandlerExtR(options, Quiet, this);
    TIFFOpenOptionsSetWarningHandlerExtR(options, Quiet, this);
    // libtiff keeps this pointer, so the object must stay in place until the TIFF is closed.
    TIFF* tiff =
        TIFFClientOpenExt("stream", mode, (thandle_t)this, Read, Write, Seek, Close, Size, Map, Unmap, options);
    TIFFOpenOptionsFree(options);
    return tiff;
}

tmsize_t TIFFStream::Read(thandle_t handle, void* buffer, tmsize_t size)
{
    TIFFStream* stream = (TIFFStream*)handle;
    if (size <= 0)
        return 0;
    ssize_t got = stream->fStream->ReadAt(stream->fBase + (off_t)stream->fPosition, buffer, (size_t)size);
    // Only a negative result is an error; a short count near the end goes to libtiff as it is.
    if (got < 0) {
        if (stream->fStatus == B_OK)
            stream->fStatus = (status_t)got;
        return -1;
    }
    stream->fPosition += (uint64)got;
    return (tmsize_t)got;
}

tmsize_t TIFFStream::Write(thandle_t handle, void* buffer, tmsize_t size)
{
    TIFFStream* stream = (TIFFStream*)handle;
    if (size <= 0)
        return 0;
    ssize_t written = stream->fStream->WriteAt(stream->fBase + (off_t)stream->fPosition, buffer, (size_t)size);
    // Unlike a read, a short write counts as failure, with B_IO_ERROR when the stream gave no
    // code.
    if (written != (ssize_t)size) {
        if (stream->fStatus == B_OK)
            stream->fStatus = written < 0 ? (status_t)written : B_IO_ERROR;
        return -1;
    }
    stream->fPosition += (uint64)written;
    return (tmsize_t)written;
}

toff_t TIFFStream::Seek(thandle_t handle, toff_t offset, int whence)
{
    TIFFStream* stream = (TIFFStream*)handle;
    uint64 origin = 0;
    if (whence == SEEK_CUR)
        origin = stream->fPosition;
    else if (whence == SEEK_END)
        origin = Size(handle);
    else if (whence != SEEK_SET)
        return (toff_t)-1;
    uint64 target;
    // The cap of half the off_t range leaves headroom for adding fBase later.
    if (__builtin_add_overflow(origin, (uint64)offset, &target) || target > (uint64)INT64_MAX / 2)
        return (toff_t)-1;
    stream->fPosition = target;
    return target;
}

int TIFFStream::Close(thandle_t)
{
    // The stream belongs to the caller and stays open.
    return 0;
}

toff_t TIFFStream::Size(thandle_t handle)
{
    TIFFStream* stream = (TIFFStream*)handle;
    off_t size;
    if (stream->fStream->GetSize(&size) != B_OK || size < stream->fBase)
        return 0;
    // A 100-byte stream with fBase 40 shows libtiff 60 bytes.
    return (toff_t)(size - stream->fBase);
}

int TIFFStream::Map(thandle_t, void**, toff_t*)
{
    // 0 means no mapping, so libtiff falls back to Read.
    return 0;
}

void TIFFStream::Unmap(thandle_t, void*, toff_t) {}

int TIFFStream::Quiet(TIFF*, void*, const char*, const char*, va_list)
{
    // Nonzero tells libtiff the message is dealt with, so its global handler is not called.
    return 1;
}
