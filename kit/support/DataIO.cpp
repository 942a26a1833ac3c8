#include "DataIO.h"

#include <cstdio>

BDataIO::BDataIO() = default;
BDataIO::~BDataIO() = default;

BPositionIO::BPositionIO() = default;
BPositionIO::~BPositionIO() = default;

ssize_t BPositionIO::Read(void* buffer, size_t size)
{
    const off_t position = Position();
    const ssize_t result = ReadAt(position, buffer, size);
    if (result > 0)
        Seek(position + result, SEEK_SET);
    return result;
}

ssize_t BPositionIO::Write(const void* buffer, size_t size)
{
    const off_t position = Position();
    const ssize_t result = WriteAt(position, buffer, size);
    if (result > 0)
        Seek(position + result, SEEK_SET);
    return result;
}

status_t BPositionIO::SetSize(off_t /*size*/)
{
    return B_UNSUPPORTED;
}

status_t BPositionIO::GetSize(off_t* size) const
{
    if (size == nullptr)
        return B_BAD_VALUE;
    // Seeking is how a stream without its own size tells it; the position is
    // put back, so to the caller this stays a query.
    BPositionIO* self = const_cast<BPositionIO*>(this);
    const off_t position = Position();
    if (position < 0)
        return (status_t)position;
    const off_t end = self->Seek(0, SEEK_END);
    self->Seek(position, SEEK_SET);
    if (end < 0)
        return (status_t)end;
    *size = end;
    return B_OK;
}
