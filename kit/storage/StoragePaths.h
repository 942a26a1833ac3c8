// Path name helpers shared by the storage classes (not part of the kit's interface).
// All paths handed around inside the storage layer are absolute.
#pragma once

#include <string>

#include "SupportDefs.h"

struct entry_ref;

namespace storage_paths {

// path with the current folder in front when relative; B_BAD_VALUE for nullptr or "".
status_t MakeAbsolute(const char* path, std::string* absolute);

// folder + '/' + leaf, without doubling the '/' after the root; a leaf "." (the
// root's ref) gives the folder itself.
std::string Join(const std::string& folder, const std::string& leaf);

// The folder part of an absolute path: "/" for "/a", "/a" for "/a/b".
std::string FolderOf(const std::string& path);
// The part after the last '/'.
std::string LeafOf(const std::string& path);

// A name that stays inside its folder: not empty, not "." or "..", no '/'.
// B_BAD_VALUE otherwise, B_NAME_TOO_LONG for B_FILE_NAME_LENGTH bytes or more.
status_t CheckPlainName(const char* name);

// The absolute path that ref names; B_BAD_VALUE for a ref without a name or with a
// '/' in it, B_ENTRY_NOT_FOUND for one whose folder is not known.
status_t PathOfRef(const entry_ref* ref, std::string* path);

// Whether path is inside folder (or is folder itself), both absolute and resolved.
bool IsWithin(const std::string& path, const std::string& folder);

}  // namespace storage_paths
