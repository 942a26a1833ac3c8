// Images: the executable, its libraries and add-ons, on the dynamic loader.
#include "image.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "OS.h"

namespace {

struct AddOn {
    void* handle;
    std::string path;
};

struct ImageRegistry {
    std::mutex lock;
    std::map<image_id, AddOn> addOns;
    std::map<std::string, image_id> libraryIds;  // stable ids for libraries by path
    image_id next = 2;                           // 1 is the executable
};

ImageRegistry& Registry()
{
    static ImageRegistry* registry = new ImageRegistry;
    return *registry;
}

constexpr image_id kAppImage = 1;

std::string RealPath(const char* path)
{
    char resolved[PATH_MAX];
    return realpath(path, resolved) ? std::string(resolved) : std::string(path);
}

std::string ExecutablePath()
{
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return std::string();
    path[length] = '\0';
    return path;
}

// The folders the loader searches for the executable's own libraries (its
// run path, LD_LIBRARY_PATH, the system folders), in the loader's order.
std::vector<std::string> ExecutableSearchPath()
{
    std::vector<std::string> folders;
    void* self = dlopen(NULL, RTLD_LAZY);
    if (self == NULL)
        return folders;
    Dl_serinfo size;
    if (dlinfo(self, RTLD_DI_SERINFOSIZE, &size) == 0 && size.dls_size > 0) {
        std::vector<char> buffer(size.dls_size);
        Dl_serinfo* info = reinterpret_cast<Dl_serinfo*>(buffer.data());
        *info = size;
        if (dlinfo(self, RTLD_DI_SERINFO, info) == 0) {
            for (unsigned int i = 0; i < info->dls_cnt; i++)
                folders.push_back(info->dls_serpath[i].dls_name);
        }
    }
    dlclose(self);
    return folders;
}

bool FileExists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

image_id Register(void* handle, const std::string& path)
{
    ImageRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.lock);
    for (auto& entry : registry.addOns) {
        if (entry.second.handle == handle) {
            dlclose(handle);  // loaded already: keep one reference per id
            return entry.first;
        }
    }
    image_id id = registry.next++;
    registry.addOns[id] = AddOn {handle, RealPath(path.c_str())};
    return id;
}

image_id LoadPath(const std::string& path)
{
    if (!FileExists(path))
        return B_ENTRY_NOT_FOUND;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == NULL)
        return B_NOT_AN_EXECUTABLE;
    return Register(handle, path);
}

struct ImageList {
    std::vector<image_info> images;
};

int CollectImage(struct dl_phdr_info* info, size_t, void* data)
{
    ImageList* list = static_cast<ImageList*>(data);
    if (info->dlpi_name == NULL || info->dlpi_name[0] == '\0')
        return 0;  // the executable itself (listed first already) or the vDSO
    image_info image;
    std::memset(&image, 0, sizeof(image));
    std::string path = RealPath(info->dlpi_name);
    std::strncpy(image.name, path.c_str(), sizeof(image.name) - 1);
    image.text = reinterpret_cast<void*>(info->dlpi_addr);
    image.type = B_LIBRARY_IMAGE;
    list->images.push_back(image);
    return 0;
}

void FillIds(std::vector<image_info>& images)
{
    ImageRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.lock);
    for (image_info& image : images) {
        if (image.type == B_APP_IMAGE)
            continue;
        for (auto& entry : registry.addOns) {
            if (entry.second.path == image.name) {
                image.id = entry.first;
                image.type = B_ADD_ON_IMAGE;
            }
        }
        if (image.type == B_ADD_ON_IMAGE)
            continue;
        auto found = registry.libraryIds.find(image.name);
        if (found == registry.libraryIds.end())
            found = registry.libraryIds.emplace(image.name, registry.next++).first;
        image.id = found->second;
    }
}

std::vector<image_info> AllImages()
{
    ImageList list;
    image_info app;
    std::memset(&app, 0, sizeof(app));
    app.id = kAppImage;
    app.type = B_APP_IMAGE;
    std::strncpy(app.name, ExecutablePath().c_str(), sizeof(app.name) - 1);
    list.images.push_back(app);
    dl_iterate_phdr(CollectImage, &list);
    FillIds(list.images);
    return list.images;
}

}  // namespace

image_id load_add_on(const char* path)
{
    if (path == NULL || path[0] == '\0')
        return B_BAD_VALUE;
    if (std::strchr(path, '/') != NULL)
        return LoadPath(path);
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (handle != NULL) {
        struct link_map* map = NULL;
        std::string where = path;
        if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map != NULL && map->l_name != NULL)
            where = map->l_name;
        return Register(handle, where);
    }
    status_t result = B_ENTRY_NOT_FOUND;
    for (const std::string& folder : ExecutableSearchPath()) {
        image_id id = LoadPath(folder + "/" + path);
        if (id >= 0)
            return id;
        if (id != B_ENTRY_NOT_FOUND)
            result = id;
    }
    return result;
}

status_t unload_add_on(image_id image)
{
    ImageRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.lock);
    auto found = registry.addOns.find(image);
    if (found == registry.addOns.end())
        return B_BAD_IMAGE_ID;
    dlclose(found->second.handle);
    registry.addOns.erase(found);
    return B_OK;
}

status_t get_image_symbol(image_id image, const char* name, int32, void** location)
{
    if (name == NULL || location == NULL)
        return B_BAD_VALUE;
    void* handle;
    {
        ImageRegistry& registry = Registry();
        std::lock_guard<std::mutex> guard(registry.lock);
        auto found = registry.addOns.find(image);
        if (found == registry.addOns.end())
            return B_BAD_IMAGE_ID;
        handle = found->second.handle;
    }
    dlerror();
    void* symbol = dlsym(handle, name);
    if (symbol == NULL)
        return B_MISSING_SYMBOL;
    *location = symbol;
    return B_OK;
}

status_t get_image_info(image_id image, image_info* info)
{
    if (info == NULL)
        return B_BAD_VALUE;
    for (const image_info& candidate : AllImages()) {
        if (candidate.id == image) {
            *info = candidate;
            return B_OK;
        }
    }
    return B_BAD_IMAGE_ID;
}

status_t get_next_image_info(team_id team, int32* cookie, image_info* info)
{
    if (cookie == NULL || info == NULL || *cookie < 0)
        return B_BAD_VALUE;
    if (team != 0 && team != current_team())
        return B_BAD_TEAM_ID;
    std::vector<image_info> images = AllImages();
    if ((size_t)*cookie >= images.size())
        return B_ENTRY_NOT_FOUND;
    *info = images[*cookie];
    (*cookie)++;
    return B_OK;
}
