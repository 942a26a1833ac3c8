// Images: the executable, its libraries and the add-ons loaded at run time.
// load_add_on takes a path, or a bare name that the system's loader searches
// for (the executable's run path, LD_LIBRARY_PATH, the system folders). It
// fails with B_ENTRY_NOT_FOUND when there is no such file, B_MISSING_LIBRARY or
// B_MISSING_SYMBOL when what the add-on needs is missing, B_NOT_AN_EXECUTABLE
// when the file is no shared object.
#pragma once

#include "SupportDefs.h"

typedef enum { B_APP_IMAGE = 1, B_LIBRARY_IMAGE, B_ADD_ON_IMAGE, B_SYSTEM_IMAGE } image_type;

enum { B_SYMBOL_TYPE_DATA = 0x1, B_SYMBOL_TYPE_TEXT = 0x2, B_SYMBOL_TYPE_ANY = 0x5 };

typedef struct {
    image_id id;
    image_type type;
    int32 sequence;
    int32 init_order;
    void* init_routine;
    void* term_routine;
    dev_t device;
    ino_t node;
    char name[B_PATH_NAME_LENGTH];  // full path
    void* text;
    void* data;
    int32 text_size;
    int32 data_size;
} image_info;

image_id load_add_on(const char* path);
status_t unload_add_on(image_id image);
// Finds a symbol the image itself defines (not one of the libraries it uses);
// B_MISSING_SYMBOL when there is none of that name and type.
status_t get_image_symbol(image_id image, const char* name, int32 symbolType, void** location);
status_t get_image_info(image_id image, image_info* info);
// Walks the team's images: the executable first as B_APP_IMAGE with its full path,
// then the loaded libraries (B_LIBRARY_IMAGE) and add-ons (B_ADD_ON_IMAGE) in
// load order. team is 0 or current_team(). cookie starts at 0; B_BAD_VALUE
// after the last image.
status_t get_next_image_info(team_id team, int32* cookie, image_info* info);
