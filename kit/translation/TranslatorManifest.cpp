/*
 * Turns loaded add-ons into text entries and reads those entries back. When writing,
 * write_manifest() has describe_add_on() load and describe a file, and write_entry() prints the
 * result. When reading, read_manifest() feeds each line to parse_add_on_line() or
 * parse_entry_line() and gives up the whole manifest at the first line they refuse. The two
 * directions must change together: a keyword written here but not parsed makes every entry of the
 * folder disappear. The entry's own methods answer from the copied facts, with no add-on in
 * memory.
 */
#include "TranslatorManifest.h"

#include <stdio.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "TranslatorFolders.h"
#include "image.h"

namespace translation {

const char* const kManifestFileName = "translators.manifest";

namespace {

// The reader compares the whole line, number included, so changing it makes manifests already
// written read as missing.
const char* const kMagicLine = "vistrel-translator-manifest 1";

std::string hex_of(const char* bytes, size_t length)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (size_t i = 0; i < length; i++) {
        // Where char is signed, byte 0x89 would be negative and index before kDigits without the
        // cast. With it, the shift gives '8' and the mask gives '9'.
        hex += kDigits[uint8(bytes[i]) >> 4];
        hex += kDigits[uint8(bytes[i]) & 15];
    }
    return hex;
}

// Undoes hex_of(): "8950" becomes the bytes 0x89 0x50. After a failure *bytes may hold the pairs
// decoded so far.
bool bytes_of(const std::string& hex, std::string* bytes)
{
    if (hex.size() % 2 != 0)
        return false;
    bytes->clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        char pair[3] = {hex[i], hex[i + 1], '\0'};
        char* end = nullptr;
        long value = strtol(pair, &end, 16);
        // strtol stops at the first character that is no hex digit: for "4g" end is pair + 1, and
        // the text is refused.
        if (end != pair + 2)
            return false;
        bytes->push_back(char(value));
    }
    return true;
}

std::string leaf_of(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A text that fits on one line of the manifest as it is.
bool fits_on_a_line(const std::string& text)
{
    return !text.empty() && text.find_first_of("\n\r") == std::string::npos;
}

// Appends to the entry's lists, so the entry must be fresh. Texts and bytes are copied because the
// descriptor's memory goes when describe_add_on() unloads the image.
void describe_descriptor(const translator_descriptor* d, const translator_signature_list* signatures,
                         ManifestEntry* entry)
{
    entry->isTranslator = true;
    entry->name = d->name;
    for (int32 i = 0; i < d->output_format_count; i++)
        entry->outputTypes.push_back(d->output_formats[i].type);
    for (int32 i = 0; i < d->input_format_count; i++) {
        const translation_format& format = d->input_formats[i];
        // The length is bounded by the array, so a MIME type that fills it without a terminating
        // null is not read past its end.
        entry->inputs.push_back({format.type, std::string(format.MIME, strnlen(format.MIME, sizeof(format.MIME)))});
    }
    // A missing list, a negative count or a count without an array tells nothing, so the
    // translator is asked about all data instead of being passed over.
    entry->anyData =
        signatures == nullptr || signatures->count < 0 || (signatures->count > 0 && signatures->signatures == nullptr);
    if (entry->anyData)
        return;
    for (int32 i = 0; i < signatures->count; i++) {
        const translator_signature& s = signatures->signatures[i];
        // With a window of 64, offset 60 and length 4 end at 64 and are kept; length 5 ends at 65
        // and is not. The signs are tested first, as a negative value cast to size_t would become
        // huge.
        if (s.offset < 0 || s.length <= 0 || s.bytes == nullptr
            || size_t(s.offset) + size_t(s.length) > kManifestSignatureWindow) {
            entry->anyData = true;  // a pattern the roster cannot check: ask about all data
            entry->signatures.clear();
            return;
        }
        entry->signatures.push_back({s.offset, std::string(s.bytes, size_t(s.length))});
    }
}

void write_entry(std::ostream& out, const ManifestEntry& entry)
{
    out << "add-on " << entry.file << ' ' << entry.size << ' ' << entry.mtimeSeconds << ' ' << entry.mtimeNanoseconds
        << '\n';
    if (!entry.isTranslator) {
        out << "not-a-translator\nend\n";
        return;
    }
    out << "translator " << entry.name << '\n';
    char type[9];
    for (uint32 output : entry.outputTypes) {
        snprintf(type, sizeof(type), "%08x", output);
        out << "output " << type << '\n';
    }
    for (const ManifestInput& input : entry.inputs) {
        snprintf(type, sizeof(type), "%08x", input.type);
        out << "input " << type << ' ' << input.MIME << '\n';
    }
    if (entry.anyData)
        out << "any-data\n";
    for (const ManifestSignature& s : entry.signatures)
        out << "signature " << s.offset << ' ' << hex_of(s.bytes.data(), s.bytes.size()) << '\n';
    out << "end\n";
}

bool parse_type(const std::string& text, uint32* type)
{
    char* end = nullptr;
    unsigned long value = strtoul(text.c_str(), &end, 16);
    // The writer pads types to eight digits, so any other length means a damaged line.
    if (text.size() != 8 || *end != '\0')
        return false;
    *type = uint32(value);
    return true;
}

// Reads one line of an entry into it; false when the line makes no sense.
bool parse_entry_line(const std::string& line, ManifestEntry* entry)
{
    std::istringstream words(line);
    std::string keyword;
    words >> keyword;
    // Cut from the raw line, not read as a word, so that spaces survive: "translator My Images"
    // gives "My Images".
    std::string rest = line.size() > keyword.size() + 1 ? line.substr(keyword.size() + 1) : std::string();
    if (keyword == "not-a-translator") {
        entry->isTranslator = false;
        return true;
    }
    if (keyword == "translator") {
        entry->isTranslator = true;
        entry->name = rest;
        return !rest.empty();
    }
    if (keyword == "any-data") {
        entry->anyData = true;
        return true;
    }
    std::string first, second;
    words >> first;
    // Takes the remainder of the line with its separating space, which is then dropped. An input
    // without a MIME type leaves this empty and is still accepted.
    std::getline(words, second);
    if (!second.empty() && second[0] == ' ')
        second.erase(0, 1);
    uint32 type = 0;
    if (keyword == "output" && parse_type(first, &type) && second.empty()) {
        entry->outputTypes.push_back(type);
        return true;
    }
    if (keyword == "input" && parse_type(first, &type)) {
        entry->inputs.push_back({type, second});
        return true;
    }
    if (keyword == "signature") {
        ManifestSignature signature;
        char* end = nullptr;
        long offset = strtol(first.c_str(), &end, 10);
        if (first.empty() || *end != '\0' || offset < 0 || !bytes_of(second, &signature.bytes)
            || signature.bytes.empty() || size_t(offset) + signature.bytes.size() > kManifestSignatureWindow)
            return false;
        signature.offset = int32(offset);
        // A fresh entry has anyData true; left so, MayIdentify() would never look at the
        // signatures.
        entry->anyData = false;
        entry->signatures.push_back(signature);
        return true;
    }
    return false;
}

bool parse_add_on_line(const std::string& line, ManifestEntry* entry)
{
    std::istringstream words(line);
    std::string keyword, extra;
    words >> keyword >> entry->file >> entry->size >> entry->mtimeSeconds >> entry->mtimeNanoseconds;
    // fail() has to be tested before the read of extra, which is expected to fail: a further word
    // on the line makes it invalid.
    return keyword == "add-on" && !words.fail() && !(words >> extra) && !entry->file.empty();
}

}  // namespace

bool ManifestEntry::Describes(const struct stat& st) const
{
    return int64(st.st_size) == size && int64(st.st_mtim.tv_sec) == mtimeSeconds
           && int64(st.st_mtim.tv_nsec) == mtimeNanoseconds;
}

bool ManifestEntry::MayIdentify(const uint8* start, size_t length) const
{
    if (anyData)
        return true;
    for (const ManifestSignature& s : signatures) {
        size_t end = size_t(s.offset) + s.bytes.size();
        // The end is compared first so that memcmp stays within the bytes read. Three bytes of
        // data cannot match a four-byte signature at offset 0.
        if (end <= length && memcmp(start + s.offset, s.bytes.data(), s.bytes.size()) == 0)
            return true;
    }
    return false;
}

bool ManifestEntry::CanOutput(uint32 wantType) const
{
    if (wantType == 0)
        return true;
    for (uint32 type : outputTypes) {
        if (type == wantType)
            return true;
    }
    return false;
}

bool is_usable_descriptor(const translator_descriptor* d)
{
    return d != nullptr && d->interface_version == B_TRANSLATOR_INTERFACE_VERSION && d->name != nullptr
           && d->name[0] != '\0' && d->identify != nullptr && d->translate != nullptr
           && (d->input_format_count == 0 || d->input_formats != nullptr) && d->input_format_count >= 0
           && (d->output_format_count == 0 || d->output_formats != nullptr) && d->output_format_count >= 0;
}

bool describe_add_on(const std::string& path, ManifestEntry* entry)
{
    struct stat st;
    // Taken before loading: if the file is replaced in between, the entry carries the old stamp,
    // Describes() fails and the roster loads the file itself.
    if (stat(path.c_str(), &st) != 0)
        return false;
    image_id image = load_add_on(path.c_str());
    if (image < 0)
        return false;
    entry->file = leaf_of(path);
    entry->size = int64(st.st_size);
    entry->mtimeSeconds = int64(st.st_mtim.tv_sec);
    entry->mtimeNanoseconds = int64(st.st_mtim.tv_nsec);
    void* symbol = nullptr;
    const translator_descriptor* descriptor = nullptr;
    if (get_image_symbol(image, B_TRANSLATOR_ENTRY_SYMBOL, B_SYMBOL_TYPE_TEXT, &symbol) == B_OK && symbol != nullptr)
        descriptor = ((translator_entry_func)symbol)();
    // An add-on that loads but has no usable descriptor still counts as described. isTranslator
    // keeps its default of false, and the roster can skip the file without loading it.
    bool described = true;
    if (is_usable_descriptor(descriptor)) {
        void* signatures = nullptr;
        if (get_image_symbol(image, B_TRANSLATOR_SIGNATURES_SYMBOL, B_SYMBOL_TYPE_TEXT, &signatures) != B_OK)
            signatures = nullptr;
        describe_descriptor(descriptor, signatures != nullptr ? ((translator_signatures_func)signatures)() : nullptr,
                            entry);
        // Texts that would not fit on a line leave the add-on to be loaded the old way.
        described = fits_on_a_line(entry->name);
        for (const ManifestInput& input : entry->inputs)
            described = described && input.MIME.find_first_of("\n\r") == std::string::npos;
    }
    unload_add_on(image);
    return described;
}

std::map<std::string, ManifestEntry> read_manifest(const std::string& folder)
{
    std::map<std::string, ManifestEntry> entries;
    std::ifstream in(folder + "/" + kManifestFileName);
    std::string line;
    if (!std::getline(in, line) || line != kMagicLine)
        return {};
    ManifestEntry entry;
    bool inEntry = false;
    while (std::getline(in, line)) {
        if (!inEntry) {
            entry = ManifestEntry();
            if (!parse_add_on_line(line, &entry))
                return {};
            inEntry = true;
        } else if (line == "end") {
            // A file named twice keeps its last entry.
            entries[entry.file] = entry;
            inEntry = false;
        } else if (!parse_entry_line(line, &entry)) {
            return {};
        }
    }
    // Ending inside an entry means its "end" is missing, as in a file cut short; the complete
    // entries before it are dropped too.
    if (inEntry || in.bad())
        return {};
    return entries;
}

status_t write_manifest(const std::string& folder)
{
    std::string path = folder + "/" + kManifestFileName;
    // In the same folder, so that rename() stays within one file system and readers find either
    // the old manifest or the new one, never half of one.
    std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        if (!out)
            return B_ERROR;
        out << kMagicLine << '\n';
        for (const std::string& file : add_on_files_in(folder)) {
            ManifestEntry entry;
            // parse_add_on_line() reads the file name as one word, so a name with a space gets no
            // entry.
            if (fits_on_a_line(leaf_of(file)) && leaf_of(file).find(' ') == std::string::npos
                && describe_add_on(file, &entry))
                write_entry(out, entry);
        }
        out.flush();
        // A stream that failed once stays failed, so this one test covers all the lines written
        // above.
        if (!out) {
            unlink(temporary.c_str());
            return B_ERROR;
        }
    }
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return B_ERROR;
    }
    return B_OK;
}

}  // namespace translation
