// PictureFacts: the lines Picture Information shows after the picture's name,
// format, size and depth, for a picture that came from a file: the file's size,
// its folder and when it was last changed; how many frames it has and how long
// they play (once the window knows: FrameFacts); and what the file's metadata tells
// (PictureMetadata): its colour profile's description, the camera, lens, exposure
// time, f-number, ISO, focal length ("Focal"), when and where it was taken. A line is there
// only when the fact is known. Each line starts with "\n", so the text is appended
// as it is; text from the file is made valid UTF-8 and kept to one line.
//
// Reads the file's metadata (never its pixels); call from any thread.
#pragma once

#include <string>

#include "SupportDefs.h"

// What the window knows of an animation; a count of 0 or 1 shows no frame line.
struct FrameFacts {
    int32 count = 0;
    bigtime_t duration = 0;  // one pass through every frame, in microseconds
};

class PictureFacts {
public:
    static std::string Lines(const char* path, const FrameFacts* frames = nullptr);

    // "1.4 MB (1,434,112 bytes)"
    static std::string SizeText(off_t bytes);
    // The description a colour profile carries, or "" when it is no profile lcms2 reads.
    static std::string ProfileDescription(const void* icc, size_t length);
};
