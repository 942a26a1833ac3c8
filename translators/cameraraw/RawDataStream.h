// RawDataStream: libraw's data stream over a translator's source stream, read
// through a SourceReader's buffer. libraw seeks about the file freely and reads a
// few bytes at a time while it parses; everything past the end reads as the end.
#pragma once

#include <libraw_datastream.h>

#include "SourceReader.h"

class BPositionIO;

class RawDataStream : public LibRaw_abstract_datastream {
public:
    explicit RawDataStream(BPositionIO* source);

    status_t InitCheck() const { return fStatus; }

    virtual int valid();
    virtual int read(void* buffer, size_t size, size_t count);
    virtual int seek(INT64 offset, int whence);
    virtual INT64 tell();
    virtual INT64 size();
    virtual int get_char();
    virtual char* gets(char* buffer, int size);
    virtual int scanf_one(const char* format, void* value);
    virtual int eof();
    virtual void* make_jas_stream();

private:
    translators::SourceReader fReader;
    uint64 fLength;
    status_t fStatus;
};
