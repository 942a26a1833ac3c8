// Files of one process: a private folder for what a run writes, which is also
// the configuration home (so translator settings of the user never change a run
// and a run never changes them), and reading and writing whole files.
#pragma once

#include <string>
#include <vector>

#include "DataIO.h"

namespace test {

// A file of that name in the process's own folder.
std::string scratch_path(const std::string& name);
// The folder the translators keep their settings in for this process.
std::string settings_folder();

// A file of the project's test pictures (tests/testdata/...).
std::string testdata_path(const std::string& relative);
// The files of a folder with a suffix, sorted, as full paths.
std::vector<std::string> files_in(const std::string& folder, const std::string& suffix);
std::string leaf_of(const std::string& path);

std::vector<uint8> read_file(const std::string& path);
void write_file(const std::string& path, const std::vector<uint8>& bytes);
std::vector<uint8> bytes_of(const BMallocIO& stream);

}  // namespace test
