// The translator manifest: what the roster needs to know of each add-on in a folder
// to choose translators for data without loading them. A tool built with the tree
// (MakeTranslatorManifest.cpp) writes it into the folder when the translators are
// built or installed, by loading each add-on once.
//
// Each entry names an add-on file with the size and modification time it had when
// it was described; an entry whose file now differs is stale and the roster loads
// that file the old way, as it does any add-on without an entry. A manifest that
// cannot be read whole counts as missing. So the manifest can only save loading,
// never change what the roster answers.
//
// The format is text, one record a line:
//   vistrel-translator-manifest 1
//   add-on <file name> <size> <mtime seconds> <mtime nanoseconds>
//   translator <name>              (or "not-a-translator": an add-on to skip)
//   output <type, 8 hex digits>    (one line per output format)
//   input <type> <MIME type>       (one line per input format)
//   signature <offset> <bytes in hex>
//   any-data                       (no signatures exported: asked about all data)
//   end
#pragma once

#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "TranslatorAddOn.h"

namespace translation {

extern const char* const kManifestFileName;

struct ManifestSignature {
    int32 offset;
    std::string bytes;
};

struct ManifestInput {
    uint32 type;
    std::string MIME;
};

struct ManifestEntry {
    std::string file;  // the add-on's name in its folder
    int64 size = 0;
    int64 mtimeSeconds = 0;
    int64 mtimeNanoseconds = 0;
    bool isTranslator = false;
    std::string name;
    std::vector<uint32> outputTypes;
    std::vector<ManifestInput> inputs;
    bool anyData = true;  // false: only data that begins with one of the signatures
    std::vector<ManifestSignature> signatures;

    // Whether the file is still the one described (same size and modification time).
    bool Describes(const struct stat& file) const;
    // Whether the translator may identify data that begins with `start` (all that
    // could be read of its first bytes).
    bool MayIdentify(const uint8* start, size_t length) const;
    bool CanOutput(uint32 wantType) const;
};

// Whether a descriptor is one the roster can use.
bool is_usable_descriptor(const translator_descriptor* descriptor);

// Loads the add-on at path once and describes it. False when it cannot be loaded
// (no entry then: that may change without the file changing).
bool describe_add_on(const std::string& path, ManifestEntry* entry);

// The entries of a folder's manifest by file name; empty when there is none or it
// cannot be read whole.
std::map<std::string, ManifestEntry> read_manifest(const std::string& folder);

// Describes every add-on of the folder and writes its manifest in its place at once.
status_t write_manifest(const std::string& folder);

// How many of the first bytes of data the signatures of an entry may look at.
const size_t kManifestSignatureWindow = 64;

}  // namespace translation
