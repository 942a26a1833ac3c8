// A translator for the desktop tests that delivers its pictures slowly, one row
// at a time with a pause after each, so a test can act while a picture loads; it
// writes them as slowly, so a test can see a save under way. Its files are "SLOW"
// followed by a bitmap stream (header and pixels).
#include <cstdio>
#include <cstring>
#include <vector>

#include "ByteOrder.h"
#include "DataIO.h"
#include "OS.h"
#include "TranslatorAddOn.h"
#include "TranslatorFormats.h"

namespace {

// The type code a caller passes as outType to get a slow file. ReadStart compares the file's first
// four bytes as characters, so the byte order of this integer doesn't matter there.
const uint32 kSlowFormat = 'SLOW';
// In microseconds, as snooze takes them: 20 rows a second, so a picture of 120 rows needs at least
// 6 seconds.
const bigtime_t kRowPause = 50000;

// Identify copies names and MIME types from here by index: slot 0 must stay the slow format and
// slot 1 the bitmap.
const translation_format kInputFormats[] = {
    {kSlowFormat, B_TRANSLATOR_BITMAP, 1.0f, 1.0f, "image/x-vistrel-slow-test", "Slow test picture"},
    {B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP, 0.5f, 0.5f, B_TRANSLATOR_BITMAP_MIME_TYPE, B_TRANSLATOR_BITMAP_NAME}};
const translation_format kOutputFormats[] = {
    {B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP, 0.5f, 0.5f, B_TRANSLATOR_BITMAP_MIME_TYPE, B_TRANSLATOR_BITMAP_NAME},
    {kSlowFormat, B_TRANSLATOR_BITMAP, 1.0f, 1.0f, "image/x-vistrel-slow-test", "Slow test picture"}};

// A short read counts as a failure just as an error does, so a truncated source is never taken for
// a complete one.
bool ReadExactly(BPositionIO* source, void* buffer, size_t length)
{
    return source->Read(buffer, length) == ssize_t(length);
}

// The magic and the stream's header; the row size and count in host order.
bool ReadStart(BPositionIO* source, uint8 header[sizeof(TranslatorBitmap)], uint32* rowBytes, uint32* rows)
{
    char magic[4];
    if (!ReadExactly(source, magic, sizeof(magic)) || memcmp(magic, "SLOW", 4) != 0)
        return false;
    if (!ReadExactly(source, header, sizeof(TranslatorBitmap)))
        return false;
    // The fields are decoded from a copy. The caller's header keeps its big-endian bytes and can
    // be written on unchanged.
    TranslatorBitmap fields;
    memcpy(&fields, header, sizeof(fields));
    *rowBytes = B_BENDIAN_TO_HOST_INT32(fields.rowBytes);
    uint32 dataSize = B_BENDIAN_TO_HOST_INT32(fields.dataSize);
    // The zero test has to come before the modulo, which would otherwise divide by zero. The data
    // must be whole rows: 96000 bytes at 800 a row make 120 rows, while 96001 bytes are refused. A
    // data size of 0 passes and gives no rows.
    if (*rowBytes == 0 || *rowBytes > (1u << 20) || dataSize % *rowBytes != 0)
        return false;
    *rows = dataSize / *rowBytes;
    // Together with the limit of 1 MiB a row, this bounds the row buffer and the time: 4096 rows
    // pause for about 205 seconds.
    return *rows <= 4096;
}

// A bitmap stream to be written as a slow file: its header in big-endian order.
bool ReadBitmapHeader(BPositionIO* source, uint8 header[sizeof(TranslatorBitmap)], uint32* rowBytes, uint32* rows)
{
    if (!ReadExactly(source, header, sizeof(TranslatorBitmap)))
        return false;
    TranslatorBitmap fields;
    memcpy(&fields, header, sizeof(fields));
    if (B_BENDIAN_TO_HOST_INT32(fields.magic) != B_TRANSLATOR_BITMAP)
        return false;
    *rowBytes = B_BENDIAN_TO_HOST_INT32(fields.rowBytes);
    uint32 dataSize = B_BENDIAN_TO_HOST_INT32(fields.dataSize);
    // The same limits as in ReadStart, so a file that WriteSlowly makes from an accepted header
    // can be read back.
    if (*rowBytes == 0 || *rowBytes > (1u << 20) || dataSize % *rowBytes != 0)
        return false;
    *rows = dataSize / *rowBytes;
    return *rows <= 4096;
}

// Moves the source past the header, or part of it, even when it fails. A caller that wants to try
// another format must seek back itself.
status_t IdentifyBitmap(BPositionIO* source, translator_info* info)
{
    uint8 header[sizeof(TranslatorBitmap)];
    uint32 rowBytes, rows;
    if (!ReadBitmapHeader(source, header, &rowBytes, &rows))
        return B_NO_TRANSLATOR;
    info->type = B_TRANSLATOR_BITMAP;
    info->group = B_TRANSLATOR_BITMAP;
    info->quality = 0.5f;
    info->capability = 0.5f;
    strcpy(info->name, kInputFormats[1].name);
    strcpy(info->MIME, kInputFormats[1].MIME);
    return B_OK;
}

status_t WriteSlowly(BPositionIO* source, BPositionIO* destination)
{
    uint8 header[sizeof(TranslatorBitmap)];
    uint32 rowBytes, rows;
    if (!ReadBitmapHeader(source, header, &rowBytes, &rows))
        return B_NO_TRANSLATOR;
    // Magic, then header, then rows is the layout ReadStart expects. Both go out before the first
    // pause.
    if (destination->Write("SLOW", 4) != 4 || destination->Write(header, sizeof(header)) != ssize_t(sizeof(header)))
        return B_ERROR;
    std::vector<uint8> row(rowBytes);
    for (uint32 y = 0; y < rows; y++) {
        snooze(kRowPause);
        if (!ReadExactly(source, row.data(), rowBytes))
            return B_ERROR;
        if (destination->Write(row.data(), rowBytes) != ssize_t(rowBytes))
            return B_ERROR;
    }
    return B_OK;
}

// Tries the source as a bitmap first, then as a slow file. An outType of 0 means any output and
// allows both attempts; a named type allows only the conversion to the other format.
status_t Identify(BPositionIO* source, const translation_format*, BMessage*, translator_info* info, uint32 outType)
{
    if (outType == 0 || outType == kSlowFormat) {
        off_t start = source->Position();
        if (IdentifyBitmap(source, info) == B_OK)
            return B_OK;
        // Slow output is made from bitmaps alone, so there is no point in trying the source as a
        // slow file.
        if (outType == kSlowFormat)
            return B_NO_TRANSLATOR;
        // The failed attempt has consumed bytes, and ReadStart needs the magic at the original
        // position.
        source->Seek(start, SEEK_SET);
    }
    uint8 header[sizeof(TranslatorBitmap)];
    uint32 rowBytes, rows;
    // The type is tested first, so an unsupported outType is refused without reading the source
    // here.
    if ((outType != 0 && outType != B_TRANSLATOR_BITMAP) || !ReadStart(source, header, &rowBytes, &rows))
        return B_NO_TRANSLATOR;
    info->type = kSlowFormat;
    info->group = B_TRANSLATOR_BITMAP;
    info->quality = 1.0f;
    info->capability = 1.0f;
    strcpy(info->name, kInputFormats[0].name);
    strcpy(info->MIME, kInputFormats[0].MIME);
    return B_OK;
}

status_t Translate(BPositionIO* source, const translator_info*, BMessage*, uint32 outType, BPositionIO* destination)
{
    // An outType of 0 does not come this way: it means bitmap output below.
    if (outType == kSlowFormat)
        return WriteSlowly(source, destination);
    uint8 header[sizeof(TranslatorBitmap)];
    uint32 rowBytes, rows;
    if ((outType != 0 && outType != B_TRANSLATOR_BITMAP) || !ReadStart(source, header, &rowBytes, &rows))
        return B_NO_TRANSLATOR;
    // The header goes out before any pause, so the receiver can learn the picture's size while the
    // rows are still to come.
    if (destination->Write(header, sizeof(header)) != ssize_t(sizeof(header)))
        return B_ERROR;
    std::vector<uint8> row(rowBytes);
    for (uint32 y = 0; y < rows; y++) {
        snooze(kRowPause);
        // A file cut short fails only here, after its earlier rows have already been delivered.
        if (!ReadExactly(source, row.data(), rowBytes))
            return B_ILLEGAL_DATA;
        ssize_t written = destination->Write(row.data(), rowBytes);
        // A negative result is the destination's own error code and is passed on; a partial write
        // has no code, so it becomes B_ERROR.
        if (written != ssize_t(rowBytes))
            return written < 0 ? status_t(written) : B_ERROR;
    }
    return B_OK;
}

// Each 2 is the length of the format array before it and must change with that array.
const translator_descriptor kDescriptor = {B_TRANSLATOR_INTERFACE_VERSION,
                                           "Slow test pictures",
                                           "Delivers its pictures a row at a time, slowly, for tests.",
                                           100,
                                           kInputFormats,
                                           2,
                                           kOutputFormats,
                                           2,
                                           Identify,
                                           Translate,
                                           nullptr,
                                           nullptr};

}  // namespace

// C linkage keeps the name unmangled and default visibility exports it, so it can be looked up by
// name in the built add-on. The descriptor is static, so the caller must not free it.
extern "C" __attribute__((visibility("default"))) const translator_descriptor* vistrel_translator()
{
    return &kDescriptor;
}
