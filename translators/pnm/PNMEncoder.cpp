/*
 * Writes a text header and then the rows of a bitmap stream, top to bottom, without padding.
 * Encode reads the stream header first, because the size and the alpha decision go into the file
 * header, and the rows must then match the depth announced there. Output passes through Write,
 * whose first failure ends the job.
 */
#include "PNMEncoder.h"

#include <cstdio>
#include <string>
#include <vector>

#include "DataIO.h"
#include "RowConversion.h"

using namespace translators;

PNMEncoder::PNMEncoder(BPositionIO* source, BPositionIO* destination, bool arbitraryMap, const char* comment)
    : fReader(source), fDestination(destination), fArbitraryMap(arbitraryMap), fComment(comment)
{
}

status_t PNMEncoder::Write(const void* data, size_t size)
{
    ssize_t written = fDestination->Write(data, size);
    if (written < 0)
        return (status_t)written;
    // A short write is an error too, as the rows after it would be out of step.
    return (size_t)written == size ? (status_t)B_OK : (status_t)B_IO_ERROR;
}

static std::string comment_line(const char* comment)
{
    if (comment == nullptr)
        return std::string();
    std::string line = "# ";
    // A line break would end the comment and leave the rest to be read as header fields, so it
    // becomes a space.
    for (const char* c = comment; *c != '\0'; c++)
        line.push_back(*c == '\n' || *c == '\r' ? ' ' : *c);
    return line + "\n";
}

status_t PNMEncoder::WriteHeader(bool alpha)
{
    // The longest text, with two ten-digit sizes and RGB_ALPHA, is 80 characters.
    char sizes[128];
    std::string header;
    if (fArbitraryMap) {
        snprintf(sizes, sizeof(sizes), "WIDTH %u\nHEIGHT %u\nDEPTH %d\nMAXVAL 255\nTUPLTYPE %s\nENDHDR\n",
                 (unsigned)fReader.Width(), (unsigned)fReader.Height(), alpha ? 4 : 3, alpha ? "RGB_ALPHA" : "RGB");
        header = "P7\n" + comment_line(fComment) + sizes;
    } else {
        snprintf(sizes, sizeof(sizes), "%u %u\n255\n", (unsigned)fReader.Width(), (unsigned)fReader.Height());
        header = "P6\n" + comment_line(fComment) + sizes;
    }
    return Write(header.data(), header.size());
}

status_t PNMEncoder::Encode()
{
    status_t status = fReader.ReadHeader();
    if (status != B_OK)
        return status;
    // PPM has no place for alpha, so it is dropped there even when the stream has it.
    bool alpha = fArbitraryMap && fReader.MayHaveAlpha();
    status = WriteHeader(alpha);
    if (status != B_OK)
        return status;
    uint32 width = fReader.Width();
    int samples = alpha ? 4 : 3;
    std::vector<uint8> bgra((size_t)width * 4);
    std::vector<uint8> row((size_t)width * samples);
    for (uint32 y = 0; y < fReader.Height(); y++) {
        status = fReader.ReadRowBGRA(bgra.data());
        if (status != B_OK)
            return status;
        bgra_to_rgb(bgra.data(), width, alpha, row.data());
        status = Write(row.data(), row.size());
        if (status != B_OK)
            return status;
    }
    return B_OK;
}
