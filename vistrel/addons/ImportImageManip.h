// The bridge to libimagemanip.so, the image add-on library. The program never links
// against the library: Image_Init finds and loads it at start-up and resolves its
// eleven entry points by name; the program then calls the Image_* functions of
// ImageManip.h, which are these wrappers. Without the library every wrapper answers
// B_NO_INIT (Image_CreateBBitmapAccessor nullptr), and the add-on features stay inert.
//
// Where the library is looked for: the bare name "libimagemanip.so" through the
// system's loader (the executable's run path finds a built or installed library),
// then each directory of the environment variable LIBRARY_PATH, left to right,
// separated by ':'. An entry "%A/dir" names dir inside the application's own
// directory; an empty entry is the root directory.
//
// Threads: Image_Init and Image_Shutdown run on the main thread while no window
// exists; the other wrappers may be called from any thread and only read the
// bridge's state. The library itself must cope with calls from several threads.
#pragma once

#include "ImageManip.h"
#include "image.h"

// The directory of the application's executable, ending in '/', into `path`, which
// holds B_PATH_NAME_LENGTH bytes.
status_t AppDirectory(char* path);

// The loader the bridge uses to load the library; nullptr restores load_add_on. Tests
// watch the search through it.
typedef image_id (*image_manip_loader)(const char* path);
void SetImageManipLoader(image_manip_loader loader);
