#include "ImageTable.h"

#include <dlfcn.h>

#include <cstring>

ImageTable& ImageTable::Default()
{
    // Never destroyed: add-ons may be unloaded by other threads at exit.
    static ImageTable* table = new ImageTable;
    return *table;
}

image_id ImageTable::AddAddOn(void* handle)
{
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr)
        return B_BAD_IMAGE_ID;
    std::lock_guard<std::mutex> guard(fLock);
    // The counter only goes up, so a removed id is not handed out again; at the limit the call
    // fails instead of wrapping.
    if (fNextId == INT32_MAX)
        return B_NO_MEMORY;
    const image_id id = fNextId++;
    fAddOns[id] = AddOn{handle, map};
    return id;
}

bool ImageTable::RemoveAddOn(image_id id, AddOn* addOn)
{
    std::lock_guard<std::mutex> guard(fLock);
    auto found = fAddOns.find(id);
    if (found == fAddOns.end())
        return false;
    *addOn = found->second;
    fAddOns.erase(found);
    return true;
}

bool ImageTable::FindAddOn(image_id id, AddOn* addOn)
{
    std::lock_guard<std::mutex> guard(fLock);
    auto found = fAddOns.find(id);
    if (found == fAddOns.end())
        return false;
    *addOn = found->second;
    return true;
}

image_id ImageTable::IdFor(const LoadedObject& object, bool* isAddOn)
{
    std::lock_guard<std::mutex> guard(fLock);
    // An add-on loaded twice has two entries with the same link map. The map iterates in ascending
    // order, so with ids 4 and 7 the answer is 4.
    for (const auto& [id, addOn] : fAddOns) {
        if (addOn.map->l_addr == object.base && object.name == addOn.map->l_name) {
            *isAddOn = true;
            return id;
        }
    }
    *isAddOn = false;
    auto key = std::make_pair(object.name, object.base);
    auto found = fObjectIds.find(key);
    if (found != fObjectIds.end())
        return found->second;
    if (fNextId == INT32_MAX)
        return B_NO_MEMORY;
    const image_id id = fNextId++;
    fObjectIds[key] = id;
    return id;
}

bool ImageTable::ObjectFor(image_id id, std::string* name, ElfW(Addr) * base)
{
    std::lock_guard<std::mutex> guard(fLock);
    for (const auto& [key, objectId] : fObjectIds) {
        if (objectId == id) {
            *name = key.first;
            *base = key.second;
            return true;
        }
    }
    return false;
}

namespace {

int collect_object(dl_phdr_info* info, size_t /*size*/, void* context)
{
    auto* objects = static_cast<std::vector<LoadedObject>*>(context);
    LoadedObject object;
    object.name = info->dlpi_name ? info->dlpi_name : "";
    object.base = info->dlpi_addr;
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; i++) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD)
            continue;
        void* start = reinterpret_cast<void*>(info->dlpi_addr + header.p_vaddr);
        // Only the first segment of each kind counts: with segments R, RX, RW the second becomes
        // text and the third data. One that is both writable and executable is taken as text if
        // none was found before.
        if ((header.p_flags & PF_X) && object.text == nullptr) {
            object.text = start;
            object.textSize = header.p_memsz;
        } else if ((header.p_flags & PF_W) && object.data == nullptr) {
            object.data = start;
            object.dataSize = header.p_memsz;
        }
    }
    objects->push_back(std::move(object));
    // A nonzero result would stop dl_iterate_phdr early.
    return 0;
}

}  // namespace

std::vector<LoadedObject> loaded_objects()
{
    std::vector<LoadedObject> objects;
    dl_iterate_phdr(collect_object, &objects);
    return objects;
}
