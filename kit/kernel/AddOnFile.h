// Checks an add-on's file before the dynamic loader maps it. The loader maps each
// segment straight from the file and reads it in place: a file cut short by an
// interrupted copy or a full disk makes that read fault (SIGBUS) and takes the
// whole process down, so such a file must never reach it. A file built for another
// machine, or that is no shared object at all, is refused here too, so that it is
// named to the user like a cut-short one.
#pragma once

#include <string>

namespace add_on_file {

// Whether the file at `path` is a complete shared object for this machine: a
// regular file whose ELF header matches the running code's (class, byte order,
// machine), with its program headers and every segment's bytes inside the file.
// Otherwise `why` says what is wrong, in a few words.
bool is_sound(const std::string& path, std::string* why);

}  // namespace add_on_file
