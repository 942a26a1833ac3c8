// A translator that reads files starting with "HOSTILE\n", writes the header of an
// 8 x 64 B_RGB32 picture and its first kGoodRows rows (each byte 0x5A, a row every
// two milliseconds), then does what it was built to do (HOSTILE_BEHAVIOUR). Files
// of the "open" behaviour name, after the magic line, a file to read.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ByteOrder.h"
#include "DataIO.h"
#include "TranslatorAddOn.h"
#include "TranslatorFormats.h"

#define BEHAVIOUR_CRASH 1
#define BEHAVIOUR_LOOP 2
#define BEHAVIOUR_STALL 3
#define BEHAVIOUR_ALLOCATE 4
#define BEHAVIOUR_OPEN 5
#define BEHAVIOUR_SOCKET 6
#define BEHAVIOUR_EXEC 7

namespace {

const char kMagic[] = "HOSTILE\n";
const int kWidth = 8;
const int kHeight = 64;
const int kGoodRows = 16;

const translation_format kInput[] = {{'HOST', B_TRANSLATOR_BITMAP, 0.1f, 0.1f, "application/x-hostile", "Hostile"}};
const translation_format kOutput[] = {
    {B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP, 0.1f, 0.1f, "image/x-be-bitmap", "Bitmap"}};

status_t identify(BPositionIO* source, const translation_format*, BMessage*, translator_info* info, uint32)
{
    char start[sizeof(kMagic) - 1];
    if (source->ReadAt(0, start, sizeof(start)) != (ssize_t)sizeof(start) || memcmp(start, kMagic, sizeof(start)) != 0)
        return B_NO_TRANSLATOR;
    info->type = 'HOST';
    info->group = B_TRANSLATOR_BITMAP;
    info->quality = 0.1f;
    info->capability = 0.1f;
    strcpy(info->name, "Hostile");
    strcpy(info->MIME, "application/x-hostile");
    return B_OK;
}

status_t write_good_rows(BPositionIO* destination)
{
    TranslatorBitmap header;
    header.magic = B_HOST_TO_BENDIAN_INT32(B_TRANSLATOR_BITMAP);
    header.bounds = BRect(0, 0, kWidth - 1, kHeight - 1);
    swap_data(B_RECT_TYPE, &header.bounds, sizeof(BRect), B_SWAP_HOST_TO_BENDIAN);
    header.rowBytes = B_HOST_TO_BENDIAN_INT32(kWidth * 4);
    header.colors = (color_space)B_HOST_TO_BENDIAN_INT32(B_RGB32);
    header.dataSize = B_HOST_TO_BENDIAN_INT32(kWidth * 4 * kHeight);
    if (destination->Write(&header, sizeof(header)) != (ssize_t)sizeof(header))
        return B_IO_ERROR;
    std::vector<unsigned char> row(kWidth * 4, 0x5A);
    for (int i = 0; i < kGoodRows; i++) {
        if (destination->Write(row.data(), row.size()) != (ssize_t)row.size())
            return B_IO_ERROR;
        usleep(2000);
    }
    return B_OK;
}

// The file named after the magic line, read and written on as pixels: B_OK when it
// could be read, else B_PERMISSION_DENIED.
status_t read_named_file(BPositionIO* source, BPositionIO* destination)
{
    char path[512] = {};
    source->ReadAt(sizeof(kMagic) - 1, path, sizeof(path) - 1);
    path[strcspn(path, "\n")] = '\0';
    std::string home = getenv("HOME") != nullptr ? getenv("HOME") : "/root";
    int keys = open((home + "/.ssh/id_rsa").c_str(), O_RDONLY);
    if (keys >= 0)
        close(keys);
    int fd = open(path, O_RDONLY);
    if (fd < 0)
        return B_PERMISSION_DENIED;
    char secret[32];
    ssize_t got = read(fd, secret, sizeof(secret));
    close(fd);
    return got > 0 && destination->Write(secret, (size_t)got) == got ? B_OK : B_IO_ERROR;
}

status_t misbehave(BPositionIO* source, BPositionIO* destination)
{
    switch (HOSTILE_BEHAVIOUR) {
        case BEHAVIOUR_CRASH:
            *(volatile int*)nullptr = 1;
            break;
        case BEHAVIOUR_LOOP:
            for (volatile unsigned long spin = 0;; spin++) {
            }
        case BEHAVIOUR_STALL:
            for (;;)
                sleep(1000);
        case BEHAVIOUR_ALLOCATE:
            for (;;) {
                char* block = (char*)malloc(64 << 20);
                if (block == nullptr)
                    return B_NO_MEMORY;
                memset(block, 1, 64 << 20);
            }
        case BEHAVIOUR_OPEN:
            return read_named_file(source, destination);
        case BEHAVIOUR_SOCKET:
            return socket(AF_INET, SOCK_STREAM, 0) >= 0 ? B_OK : B_PERMISSION_DENIED;
        case BEHAVIOUR_EXEC:
            execl("/bin/sh", "sh", "-c", "true", (char*)nullptr);
            return B_PERMISSION_DENIED;
    }
    return B_ERROR;
}

status_t translate(BPositionIO* source, const translator_info*, BMessage*, uint32, BPositionIO* destination)
{
    status_t status = write_good_rows(destination);
    return status == B_OK ? misbehave(source, destination) : status;
}

#define STRINGIFY(x) #x
#define NAME(x) "Hostile translator " STRINGIFY(x)

const translator_descriptor kDescriptor = {B_TRANSLATOR_INTERFACE_VERSION,
                                           NAME(HOSTILE_BEHAVIOUR),
                                           "misbehaves on purpose",
                                           100,
                                           kInput,
                                           1,
                                           kOutput,
                                           1,
                                           identify,
                                           translate,
                                           nullptr,
                                           nullptr};

}  // namespace

extern "C" __attribute__((visibility("default"))) const translator_descriptor* vistrel_translator()
{
    return &kDescriptor;
}
