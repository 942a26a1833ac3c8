// Where the roster looks for translator add-ons.
#pragma once

#include <string>
#include <vector>

namespace translation {

// The folders of a ':'-separated list, empty parts dropped.
std::vector<std::string> split_folder_list(const std::string& list);

// The default folders: those of $TRANSLATORS when it is set, else translators/
// and lib/vistrel/translators beside the executable's folder.
std::vector<std::string> default_translator_folders();

// The add-on files of a folder (regular files ending in ".so"), sorted by name.
std::vector<std::string> add_on_files_in(const std::string& folder);

}  // namespace translation
