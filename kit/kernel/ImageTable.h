// The images of the team as the dynamic loader sees them, and the add-ons
// loaded through load_add_on. Ids: every add-on load gets its own id (each
// holds one dlopen reference); the executable and its libraries get an id the
// first time they are listed, kept as long as they stay loaded.
#pragma once

#include <link.h>

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "image.h"

// One object as dl_iterate_phdr reports it.
struct LoadedObject {
    std::string name;  // as the loader has it; empty for the executable
    ElfW(Addr) base = 0;
    void* text = nullptr;
    size_t textSize = 0;
    void* data = nullptr;
    size_t dataSize = 0;
};

struct AddOn {
    void* handle = nullptr;
    const link_map* map = nullptr;
};

class ImageTable {
public:
    static ImageTable& Default();

    image_id AddAddOn(void* handle);
    // Takes the add-on out of the table; its handle is for the caller to close.
    bool RemoveAddOn(image_id id, AddOn* addOn);
    bool FindAddOn(image_id id, AddOn* addOn);

    // The add-on id for this object, or the (possibly new) id of the object.
    image_id IdFor(const LoadedObject& object, bool* isAddOn);
    // The loader's name and base of a listed object's id.
    bool ObjectFor(image_id id, std::string* name, ElfW(Addr) * base);

private:
    std::mutex fLock;
    image_id fNextId = 1;
    std::map<image_id, AddOn> fAddOns;
    std::map<std::pair<std::string, ElfW(Addr)>, image_id> fObjectIds;
};

// Everything loaded now, in the loader's order: the executable first.
std::vector<LoadedObject> loaded_objects();
