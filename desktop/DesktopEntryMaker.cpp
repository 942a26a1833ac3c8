// Writes the desktop entry from its template, filling in the MIME types of every
// picture the translators in a folder can read, so "Open with" offers Vistrel for
// exactly the files it opens. Run at build time on the build's translators.
//
//   vistrel-desktop-entry <translators folder> <template> <output>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>

#include "TranslatorRoster.h"

namespace {

const char kMimeMark[] = "@MIME_TYPES@";

// A type the desktop can match: "media/subtype" with nothing a desktop entry list
// would misread.
bool IsListableMime(const std::string& mime)
{
    size_t slash = mime.find('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == mime.size())
        return false;
    return mime.find_first_of("; \t\n") == std::string::npos;
}

status_t CollectInputMimeTypes(const char* folder, std::set<std::string>* types)
{
    BTranslatorRoster roster;
    status_t status = roster.AddTranslators(folder);
    if (status != B_OK)
        return status;
    translator_id* ids = nullptr;
    int32 count = 0;
    status = roster.GetAllTranslators(&ids, &count);
    if (status != B_OK)
        return status;
    for (int32 i = 0; i < count; i++) {
        const translation_format* formats = nullptr;
        int32 formatCount = 0;
        if (roster.GetInputFormats(ids[i], &formats, &formatCount) != B_OK)
            continue;
        for (int32 f = 0; f < formatCount; f++) {
            if (IsListableMime(formats[f].MIME))
                types->insert(formats[f].MIME);
        }
    }
    delete[] ids;
    return types->empty() ? B_ERROR : B_OK;
}

std::string JoinedList(const std::set<std::string>& types)
{
    std::string list;
    for (const std::string& type : types)
        list += type + ";";
    return list;
}

bool ReadWhole(const char* path, std::string* text)
{
    std::ifstream in(path);
    if (!in)
        return false;
    std::ostringstream content;
    content << in.rdbuf();
    *text = content.str();
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: " << argv[0] << " <translators folder> <template> <output>\n";
        return 2;
    }
    std::set<std::string> types;
    if (CollectInputMimeTypes(argv[1], &types) != B_OK) {
        std::cerr << argv[0] << ": no translator in " << argv[1] << " reads a picture\n";
        return 1;
    }
    std::string text;
    if (!ReadWhole(argv[2], &text)) {
        std::cerr << argv[0] << ": cannot read " << argv[2] << "\n";
        return 1;
    }
    size_t mark = text.find(kMimeMark);
    if (mark == std::string::npos) {
        std::cerr << argv[0] << ": " << argv[2] << " has no " << kMimeMark << "\n";
        return 1;
    }
    text.replace(mark, sizeof(kMimeMark) - 1, JoinedList(types));
    std::ofstream out(argv[3]);
    out << text;
    out.close();
    if (!out) {
        std::cerr << argv[0] << ": cannot write " << argv[3] << "\n";
        return 1;
    }
    return 0;
}
