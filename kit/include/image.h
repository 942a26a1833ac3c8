// Images: the executable, its libraries and the add-ons loaded at run time.
// load_add_on takes a path, or a bare name that the system's loader searches
// for (the executable's run path, LD_LIBRARY_PATH, the system folders).
#pragma once

#include "SupportDefs.h"

typedef enum {
    B_APP_IMAGE = 1,
    B_LIBRARY_IMAGE,
    B_ADD_ON_IMAGE,
    B_SYSTEM_IMAGE
} image_type;

enum {
    B_SYMBOL_TYPE_DATA = 0x1,
    B_SYMBOL_TYPE_TEXT = 0x2,
    B_SYMBOL_TYPE_ANY = 0x5
};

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
status_t get_image_symbol(image_id image, const char* name, int32 symbolType, void** location);
status_t get_image_info(image_id image, image_info* info);
// Walks the team's images: the executable first as B_APP_IMAGE with its full path,
// then the loaded libraries and add-ons. cookie starts at 0.
status_t get_next_image_info(team_id team, int32* cookie, image_info* info);
