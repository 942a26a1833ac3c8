// Add-ons and the team's images on the dynamic loader.
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "AddOnFile.h"
#include "ImageTable.h"
#include "OS.h"
#include "image.h"

namespace {

bool file_exists(const std::string& path)
{
    return access(path.c_str(), F_OK) == 0;
}

// Why an existing file did not load, from the loader's message.
status_t load_failure(const char* message)
{
    if (message == nullptr)
        return B_ERROR;
    if (strstr(message, "undefined symbol") != nullptr)
        return B_MISSING_SYMBOL;
    if (strstr(message, "cannot open shared object file") != nullptr)
        return B_MISSING_LIBRARY;
    return B_NOT_AN_EXECUTABLE;
}

// The folders the loader searches for an object's libraries: LD_LIBRARY_PATH, the
// object's RUNPATH and the system folders, $ORIGIN already expanded.
std::vector<std::string> search_path_of(void* object)
{
    std::vector<std::string> folders;
    Dl_serinfo sizes;
    if (dlinfo(object, RTLD_DI_SERINFOSIZE, &sizes) == 0 && sizes.dls_size >= sizeof(Dl_serinfo)) {
        std::unique_ptr<char[]> storage(new char[sizes.dls_size]);
        auto* info = reinterpret_cast<Dl_serinfo*>(storage.get());
        memcpy(info, &sizes, sizeof(sizes));
        if (dlinfo(object, RTLD_DI_SERINFO, info) == 0) {
            for (unsigned int i = 0; i < info->dls_cnt; i++)
                folders.emplace_back(info->dls_serpath[i].dls_name);
        }
    }
    return folders;
}

std::vector<std::string> executable_search_path()
{
    void* executable = dlopen(nullptr, RTLD_NOW);
    if (executable == nullptr)
        return std::vector<std::string>();
    std::vector<std::string> folders = search_path_of(executable);
    dlclose(executable);
    return folders;
}

// The search path of this library itself: the one dlopen follows for a bare name.
std::vector<std::string> own_search_path()
{
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&load_add_on), &info) == 0 || info.dli_fname == nullptr)
        return std::vector<std::string>();
    void* self = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    if (self == nullptr)
        return std::vector<std::string>();
    std::vector<std::string> folders = search_path_of(self);
    dlclose(self);
    return folders;
}

// The first file of that name in these folders; empty when there is none.
std::string first_file_named(const char* name, const std::vector<std::string>& folders)
{
    for (const std::string& folder : folders) {
        // An empty entry would mean the working folder, which the loader never searches.
        if (folder.empty())
            continue;
        const std::string path = folder + "/" + name;
        if (file_exists(path))
            return path;
    }
    return std::string();
}

// A file that would bring the loader down (or that it would refuse) is skipped and
// named, so that whoever sees a translator or the add-on library missing learns why.
bool file_is_loadable(const std::string& path, status_t* status)
{
    std::string why;
    if (add_on_file::is_sound(path, &why))
        return true;
    fprintf(stderr, "Vistrel: skipped the add-on %s: %s\n", path.c_str(), why.c_str());
    *status = B_NOT_AN_EXECUTABLE;
    return false;
}

void* open_file(const std::string& path, status_t* status)
{
    if (!file_is_loadable(path, status))
        return nullptr;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        *status = load_failure(dlerror());
    return handle;
}

// A bare name: first as the loader finds it for this library, then in the
// executable's own search path, so that the executable's RUNPATH applies.
void* open_bare_name(const char* name, status_t* status)
{
    const std::string found = first_file_named(name, own_search_path());
    if (!found.empty() && !file_is_loadable(found, status))
        return nullptr;
    if (void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL))
        return handle;
    const char* message = dlerror();
    const std::string firstError = message ? message : "";
    const std::string path = first_file_named(name, executable_search_path());
    if (!path.empty())
        return open_file(path, status);
    // The loader names the file it could not open first: the add-on itself
    // when it is nowhere, else the library it needs.
    const bool addOnMissing = firstError.compare(0, strlen(name) + 1, std::string(name) + ":") == 0
                              && firstError.find("cannot open shared object file") != std::string::npos;
    *status = addOnMissing ? B_ENTRY_NOT_FOUND : load_failure(firstError.c_str());
    return nullptr;
}

std::string executable_path()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return std::string();
    return std::string(path, (size_t)length);
}

std::string full_path(const std::string& name)
{
    if (!name.empty() && name[0] == '/')
        return name;
    char resolved[PATH_MAX];
    if (realpath(name.c_str(), resolved) != nullptr)
        return resolved;
    return name;
}

// The objects get_next_image_info lists: the executable and every object
// backed by a file (the kernel's vDSO has none).
std::vector<LoadedObject> listed_objects()
{
    std::vector<LoadedObject> objects = loaded_objects();
    std::vector<LoadedObject> listed;
    for (size_t i = 0; i < objects.size(); i++) {
        if (i == 0 || (!objects[i].name.empty() && file_exists(objects[i].name)))
            listed.push_back(std::move(objects[i]));
    }
    return listed;
}

int32 clamped_size(size_t size)
{
    return (int32)min_c<size_t>(size, INT32_MAX);
}

void fill_info(const LoadedObject& object, image_id id, image_type type, int32 order, image_info* info)
{
    *info = image_info();
    info->id = id;
    info->type = type;
    info->init_order = order;
    const std::string path = type == B_APP_IMAGE ? executable_path() : full_path(object.name);
    strncpy(info->name, path.c_str(), sizeof(info->name) - 1);
    struct stat status;
    if (stat(path.c_str(), &status) == 0) {
        info->device = status.st_dev;
        info->node = status.st_ino;
    }
    info->text = object.text;
    info->text_size = clamped_size(object.textSize);
    info->data = object.data;
    info->data_size = clamped_size(object.dataSize);
}

image_type type_of(size_t index, bool isAddOn)
{
    if (index == 0)
        return B_APP_IMAGE;
    return isAddOn ? B_ADD_ON_IMAGE : B_LIBRARY_IMAGE;
}

// The loader's handle and link map of an image id. An add-on's own handle is
// given (unloading an add-on while looking into it is the caller's race, as its
// symbols would go too); any other handle is a new reference, for the caller
// to close when `mustClose` says so.
bool open_image(image_id image, void** handle, const link_map** map, bool* mustClose)
{
    AddOn addOn;
    if (ImageTable::Default().FindAddOn(image, &addOn)) {
        *handle = addOn.handle;
        *map = addOn.map;
        *mustClose = false;
        return true;
    }
    *mustClose = true;
    std::string name;
    ElfW(Addr) base;
    if (!ImageTable::Default().ObjectFor(image, &name, &base))
        return false;
    *handle = dlopen(name.empty() ? nullptr : name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (*handle == nullptr)
        return false;
    link_map* found = nullptr;
    if (dlinfo(*handle, RTLD_DI_LINKMAP, &found) != 0 || found == nullptr || found->l_addr != base) {
        dlclose(*handle);
        return false;
    }
    *map = found;
    return true;
}

bool symbol_has_type(const ElfW(Sym) * symbol, int32 symbolType)
{
    if (symbol == nullptr || symbolType == B_SYMBOL_TYPE_ANY)
        return true;
    const unsigned char type = ELF64_ST_TYPE(symbol->st_info);
    const bool isText = type == STT_FUNC || type == STT_GNU_IFUNC;
    return symbolType == B_SYMBOL_TYPE_TEXT ? isText : !isText;
}

}  // namespace

image_id load_add_on(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return B_BAD_VALUE;
    status_t status = B_ERROR;
    void* handle;
    if (strchr(path, '/') != nullptr) {
        if (!file_exists(path))
            return B_ENTRY_NOT_FOUND;
        handle = open_file(path, &status);
    } else {
        handle = open_bare_name(path, &status);
    }
    if (handle == nullptr)
        return status;
    const image_id id = ImageTable::Default().AddAddOn(handle);
    if (id < 0)
        dlclose(handle);
    return id;
}

status_t unload_add_on(image_id image)
{
    AddOn addOn;
    if (!ImageTable::Default().RemoveAddOn(image, &addOn))
        return B_BAD_IMAGE_ID;
    return dlclose(addOn.handle) == 0 ? B_OK : B_ERROR;
}

status_t get_image_symbol(image_id image, const char* name, int32 symbolType, void** location)
{
    if (name == nullptr || location == nullptr)
        return B_BAD_VALUE;
    void* handle = nullptr;
    const link_map* map = nullptr;
    bool mustClose = false;
    if (!open_image(image, &handle, &map, &mustClose))
        return B_BAD_IMAGE_ID;
    dlerror();
    void* address = dlsym(handle, name);
    status_t status = B_MISSING_SYMBOL;
    Dl_info where;
    const ElfW(Sym)* symbol = nullptr;
    link_map* owner = nullptr;
    // dlsym also finds what the image's own libraries define; only the image's
    // own symbols count (an add-on without the entry point must not get its
    // library's).
    if (address != nullptr && dladdr1(address, &where, (void**)&symbol, RTLD_DL_SYMENT) != 0
        && dladdr1(address, &where, (void**)&owner, RTLD_DL_LINKMAP) != 0 && owner == map
        && symbol_has_type(symbol, symbolType)) {
        *location = address;
        status = B_OK;
    }
    if (mustClose)
        dlclose(handle);
    return status;
}

status_t get_image_info(image_id image, image_info* info)
{
    if (info == nullptr)
        return B_BAD_VALUE;
    const std::vector<LoadedObject> objects = listed_objects();
    AddOn addOn;
    if (ImageTable::Default().FindAddOn(image, &addOn)) {
        for (size_t i = 0; i < objects.size(); i++) {
            if (objects[i].base == addOn.map->l_addr && objects[i].name == addOn.map->l_name) {
                fill_info(objects[i], image, B_ADD_ON_IMAGE, (int32)i, info);
                return B_OK;
            }
        }
        return B_BAD_IMAGE_ID;
    }
    for (size_t i = 0; i < objects.size(); i++) {
        bool isAddOn;
        if (ImageTable::Default().IdFor(objects[i], &isAddOn) == image) {
            fill_info(objects[i], image, type_of(i, isAddOn), (int32)i, info);
            return B_OK;
        }
    }
    return B_BAD_IMAGE_ID;
}

status_t get_next_image_info(team_id team, int32* cookie, image_info* info)
{
    if (team != 0 && team != current_team())
        return B_BAD_TEAM_ID;
    if (cookie == nullptr || info == nullptr || *cookie < 0)
        return B_BAD_VALUE;
    const std::vector<LoadedObject> objects = listed_objects();
    const size_t index = (size_t)*cookie;
    if (index >= objects.size())
        return B_BAD_VALUE;
    bool isAddOn;
    const image_id id = ImageTable::Default().IdFor(objects[index], &isAddOn);
    if (id < 0)
        return id;
    fill_info(objects[index], id, type_of(index, isAddOn), (int32)index, info);
    (*cookie)++;
    return B_OK;
}
