/*
 * Gathers what is known of a picture's file into labelled lines of text. Lines asks stat for the
 * file's own facts, takes the frame count from the caller and the rest from PictureMetadata, and
 * passes each value through AddLine. There an empty value is dropped and any other cleaned by
 * Shown, so the helpers return "" for a fact that is unknown.
 */
#include "PictureFacts.h"

#include <cstdio>
#include <ctime>
#include <lcms2.h>
#include <sys/stat.h>

#include "PictureMetadata.h"
#include "ValidUTF8.h"

namespace {

// Metadata text is the file's: one line of valid UTF-8, of a sensible length.
std::string Shown(const std::string& text)
{
    const size_t kLongest = 200;
    std::string line = valid_utf8(text);
    for (char& c : line) {
        if (c == '\n' || c == '\r' || c == '\t')
            c = ' ';
    }
    if (line.size() > kLongest) {
        // The limit counts bytes, so the cut backs up over continuation bytes (10xxxxxx) to keep a
        // character whole: with a three-byte character at 199 to 201, it moves from 200 to 199.
        size_t cut = kLongest;
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
            cut--;
        line = line.substr(0, cut) + "\xE2\x80\xA6";
    }
    return line;
}

void AddLine(std::string* lines, const char* label, const std::string& value)
{
    if (!value.empty())
        *lines += std::string("\n") + label + "\t" + Shown(value);
}

std::string WithThousands(unsigned long long number)
{
    std::string digits = std::to_string(number);
    // Working from the right keeps the positions still to come valid: "1434112" becomes "1434,112"
    // at 4, then "1,434,112" at 1. The index is signed so that numbers of one or two digits end
    // the loop at once.
    for (int at = int(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(size_t(at), ",");
    return digits;
}

std::string FolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return "";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string LocalTime(time_t when)
{
    struct tm local;
    // localtime_r fills the caller's own struct, where localtime would share one between threads.
    if (localtime_r(&when, &local) == nullptr)
        return "";
    char text[64];
    strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

std::string FramesText(const FrameFacts* frames)
{
    if (frames == nullptr || frames->count < 2)
        return "";
    char text[64];
    snprintf(text, sizeof(text), "%d (%.2f s)", int(frames->count), frames->duration / 1e6);
    return text;
}

}  // namespace

std::string PictureFacts::SizeText(off_t bytes)
{
    const char* units[] = {"KB", "MB", "GB", "TB"};
    unsigned long long count = bytes < 0 ? 0 : (unsigned long long)bytes;
    std::string exact = WithThousands(count) + (count == 1 ? " byte" : " bytes");
    if (count < 1000)
        return exact;
    double scaled = double(count);
    // Units are powers of 1000. The index starts at -1 because the first division yields KB, and
    // counts below 1000 have already returned, so it is at least 0 when used. 1,434,112 is divided
    // twice, giving 1.434 and "1.4 MB". Beyond TB the number just grows.
    int unit = -1;
    while (scaled >= 1000 && unit < 3) {
        scaled /= 1000;
        unit++;
    }
    char text[32];
    snprintf(text, sizeof(text), "%.1f %s", scaled, units[unit]);
    return std::string(text) + " (" + exact + ")";
}

std::string PictureFacts::ProfileDescription(const void* icc, size_t length)
{
    // lcms2 takes a 32-bit length; a larger one would be cut by the cast below.
    if (icc == nullptr || length == 0 || length > UINT32_MAX)
        return "";
    cmsHPROFILE profile = cmsOpenProfileFromMem(icc, cmsUInt32Number(length));
    if (profile == nullptr)
        return "";
    char description[256] = "";
    cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", description, sizeof(description));
    cmsCloseProfile(profile);
    return description;
}

std::string PictureFacts::Lines(const char* path, const FrameFacts* frames)
{
    std::string lines;
    if (path == nullptr || path[0] == '\0')
        return lines;
    struct stat st;
    // When stat fails only these three lines are left out; the others are still tried.
    if (stat(path, &st) == 0) {
        AddLine(&lines, "File size:", SizeText(st.st_size));
        AddLine(&lines, "Folder:", FolderOf(path));
        AddLine(&lines, "Modified:", LocalTime(st.st_mtime));
    }
    AddLine(&lines, "Frames:", FramesText(frames));
    PictureMetadata metadata = PictureMetadata::Read(path);
    if (!metadata.icc.empty())
        AddLine(&lines, "Profile:", ProfileDescription(metadata.icc.data(), metadata.icc.size()));
    AddLine(&lines, "Camera:", metadata.camera);
    AddLine(&lines, "Lens:\t", metadata.lens);
    AddLine(&lines, "Exposure:", metadata.exposureTime);
    AddLine(&lines, "F-number:", metadata.fNumber);
    AddLine(&lines, "ISO:\t", metadata.iso);
    AddLine(&lines, "Focal:", metadata.focalLength);
    AddLine(&lines, "Taken:", metadata.dateTaken);
    AddLine(&lines, "Position:", metadata.position);
    return lines;
}
