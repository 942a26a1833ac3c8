// FontEngine: the kit's one FreeType library, its faces (found through fontconfig)
// and the cache of rendered glyphs. All of it sits behind one mutex, so fonts can be
// measured and drawn from any thread. Glyphs are never evicted: a pointer to one
// stays valid for the life of the program.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "Font.h"

namespace kit {

struct Glyph {
    int32 left = 0;  // from the pen to the mask's first column
    int32 top = 0;   // from the baseline up to the mask's first row
    int32 width = 0;
    int32 height = 0;
    float advance = 0;
    std::vector<uint8> coverage;  // width x height, 0 transparent .. 255 opaque
};

struct PlacedGlyph {
    const Glyph* glyph;
    float x;  // pen position of the glyph, from the string's start
};

class FontEngine {
public:
    static FontEngine& Default();

    // True when fontconfig finds the family itself (not a substitute).
    bool HasFamily(const char* family);
    void GetHeight(const char* family, const char* style, float size, font_height* height);
    // Width of the first `length` bytes of a UTF-8 string; with `glyphs`, their layout too.
    float Layout(const char* family, const char* style, float size, const char* string, int32 length,
                 std::vector<PlacedGlyph>* glyphs);

    FontEngine(const FontEngine&) = delete;
    FontEngine& operator=(const FontEngine&) = delete;

private:
    struct Face;

    FontEngine();
    ~FontEngine();
    // At exit: fontconfig lets its caches go, and the engine finds no more fonts.
    static void Finish();
    Face* FaceFor(const std::string& family, const std::string& style);
    const Glyph* GlyphFor(Face* face, float size, uint32 glyphIndex);
    bool SetSize(Face* face, float size);

    std::mutex fLock;
    bool fFinished = false;
    void* fLibrary;  // FT_Library
    std::unordered_map<std::string, std::unique_ptr<Face>> fFaces;
    std::unordered_map<std::string, bool> fKnownFamilies;
};

// Decodes one UTF-8 character at `*string` (not past `end`), moving past it; broken
// sequences give U+FFFD one byte at a time.
uint32 next_code_point(const char** string, const char* end);

}  // namespace kit
