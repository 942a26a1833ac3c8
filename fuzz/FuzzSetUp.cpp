#include <cstdlib>
#include <string>

#include <unistd.h>

#include "FuzzEntries.h"

namespace {

std::string settingsFolder;

void RemoveSettingsFolder()
{
    // Nothing is saved there, so the folders are empty; a left-over is harmless.
    rmdir((settingsFolder + "/vistrel/translators").c_str());
    rmdir((settingsFolder + "/vistrel").c_str());
    rmdir(settingsFolder.c_str());
}

}  // namespace

void FuzzSetUp()
{
    if (!settingsFolder.empty())
        return;
    char folder[] = "/tmp/vistrel-fuzz-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        abort();
    settingsFolder = folder;
    setenv("XDG_CONFIG_HOME", folder, 1);
    atexit(RemoveSettingsFolder);
}
