/*
 * Turns a family, style and size into metrics, rendered glyphs and string widths. HasFamily,
 * GetHeight and Layout take the mutex once and then call FaceFor, SetSize and GlyphFor, which
 * expect it to be held and must not lock it again. Faces are cached by name and glyphs by size and
 * index inside their face. Failures are cached too, as a face without a FreeType handle or as an
 * empty glyph, so a missing font is searched for once and text still gets a width.
 */
#include "FontEngine.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace kit {

struct FontEngine::Face {
    FT_Face face = nullptr;
    float size = 0;                                             // the size the face is set to now
    std::unordered_map<uint64, std::unique_ptr<Glyph>> glyphs;  // (size in 1/64, glyph)
};

namespace {

// A size in 1/64 pixel, the cache's key for it.
uint32 size_key(float size)
{
    // FreeType takes character sizes in this same 1/64 unit. Sizes below 1 count as 1, so 12.5
    // gives 800 and 0.3 gives 64.
    return (uint32)std::lround(std::max(1.0f, size) * 64);
}

bool find_font_file(const std::string& family, const std::string& style, std::string* file, int* index,
                    std::string* foundFamily)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, (const FcChar8*)family.c_str());
    if (!style.empty())
        FcPatternAddString(pattern, FC_STYLE, (const FcChar8*)style.c_str());
    // Both substitutions must run before FcFontMatch, which expects a pattern completed with the
    // configuration's rules and defaults.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr)
        return false;
    FcChar8* path = nullptr;
    FcChar8* name = nullptr;
    // The strings got from the match belong to it, so they are copied out before FcPatternDestroy.
    // The index picks one face in a file that holds several.
    bool found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch;
    if (found) {
        *file = (const char*)path;
        if (FcPatternGetInteger(match, FC_INDEX, 0, index) != FcResultMatch)
            *index = 0;
        if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch)
            *foundFamily = (const char*)name;
    }
    FcPatternDestroy(match);
    return found;
}

}  // namespace

uint32 next_code_point(const char** string, const char* end)
{
    const uint8* s = (const uint8*)*string;
    const uint8* e = (const uint8*)end;
    uint32 c = *s;
    // The lead byte's high bits tell how many continuation bytes follow: 0xE2 >> 4 is 14, so two
    // follow. A stray continuation byte gives -1.
    int32 extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra == 0) {
        *string += 1;
        return c;
    }
    // Checking the length first keeps the loop below from reading at or beyond end. Only one byte
    // is skipped on an error, so decoding picks up again at the next intact character.
    if (extra < 0 || s + extra >= e) {
        *string += 1;
        return 0xFFFD;
    }
    // Keeps the payload bits of the lead byte. For E2 80 A6 the mask is 0x0f, and the code grows
    // from 2 to 0x80 to 0x2026.
    uint32 code = c & (0x3f >> extra);
    for (int32 i = 1; i <= extra; i++) {
        if ((s[i] & 0xc0) != 0x80) {
            *string += 1;
            return 0xFFFD;
        }
        code = (code << 6) | (s[i] & 0x3f);
    }
    *string += extra + 1;
    return code;
}

FontEngine& FontEngine::Default()
{
    // Never deleted, so glyph pointers and the mutex outlive the destructors of static objects.
    static FontEngine* engine = new FontEngine();
    return *engine;
}

void FontEngine::Finish()
{
    FontEngine& engine = Default();
    std::lock_guard<std::mutex> lock(engine.fLock);
    // Set under the lock before FcFini, so that no later lookup calls into fontconfig. Faces that
    // are already open go on working.
    engine.fFinished = true;
    FcFini();
}

FontEngine::FontEngine() : fLibrary(nullptr)
{
    FcInit();
    atexit(Finish);
    FT_Library library;
    if (FT_Init_FreeType(&library) == 0)
        fLibrary = library;
}

FontEngine::~FontEngine() {}

FontEngine::Face* FontEngine::FaceFor(const std::string& family, const std::string& style)
{
    // The newline keeps the two names apart, so different pairs do not run together into one key.
    std::string key = family + "\n" + style;
    auto found = fFaces.find(key);
    if (found != fFaces.end())
        return found->second.get();
    std::unique_ptr<Face> face(new Face());
    std::string file, matchedFamily;
    int index = 0;
    if (fLibrary && !fFinished && find_font_file(family, style, &file, &index, &matchedFamily))
        FT_New_Face((FT_Library)fLibrary, file.c_str(), index, &face->face);
    Face* result = face.get();
    fFaces[key] = std::move(face);
    return result;
}

bool FontEngine::SetSize(Face* face, float size)
{
    if (face->face == nullptr)
        return false;
    // Faces are shared by all sizes, so the size must be set again whenever another one was used
    // last. It is recorded only after FreeType accepts it.
    if (face->size != size) {
        if (FT_Set_Char_Size(face->face, 0, size_key(size), 72, 72) != 0)
            return false;
        face->size = size;
    }
    return true;
}

const Glyph* FontEngine::GlyphFor(Face* face, float size, uint32 glyphIndex)
{
    uint64 key = ((uint64)size_key(size) << 32) | glyphIndex;
    auto found = face->glyphs.find(key);
    if (found != face->glyphs.end())
        return found->second.get();
    std::unique_ptr<Glyph> glyph(new Glyph());
    // Must follow SetSize, since FreeType loads a glyph at the face's current size. The slot is
    // reused by the next load, so everything needed is copied out of it. Advances are rounded to
    // whole pixels: 7.4 becomes 7.
    if (SetSize(face, size) && FT_Load_Glyph(face->face, glyphIndex, FT_LOAD_TARGET_LIGHT) == 0
        && FT_Render_Glyph(face->face->glyph, FT_RENDER_MODE_LIGHT) == 0) {
        FT_GlyphSlot slot = face->face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        glyph->left = slot->bitmap_left;
        glyph->top = slot->bitmap_top;
        glyph->width = (int32)bitmap.width;
        glyph->height = (int32)bitmap.rows;
        glyph->advance = std::round(slot->advance.x / 64.0f);
        if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            glyph->coverage.resize((size_t)glyph->width * glyph->height);
            // Rows are copied one by one because the bitmap's pitch may differ from its width.
            for (int32 y = 0; y < glyph->height; y++)
                memcpy(&glyph->coverage[(size_t)y * glyph->width], bitmap.buffer + (ptrdiff_t)y * bitmap.pitch,
                       (size_t)glyph->width);
        } else {
            glyph->width = glyph->height = 0;
        }
    }
    const Glyph* result = glyph.get();
    face->glyphs[key] = std::move(glyph);
    return result;
}

bool FontEngine::HasFamily(const char* family)
{
    if (family == nullptr)
        return false;
    std::lock_guard<std::mutex> lock(fLock);
    auto known = fKnownFamilies.find(family);
    if (known != fKnownFamilies.end())
        return known->second;
    std::string file, matched;
    int index;
    // Fontconfig answers with the nearest font when the family is absent, so only a match of the
    // same name, ignoring case, counts.
    bool found =
        !fFinished && find_font_file(family, "", &file, &index, &matched) && strcasecmp(matched.c_str(), family) == 0;
    fKnownFamilies[family] = found;
    return found;
}

void FontEngine::GetHeight(const char* family, const char* style, float size, font_height* height)
{
    std::lock_guard<std::mutex> lock(fLock);
    Face* face = FaceFor(family, style);
    // Without a usable face the height is estimated from the size: 12 gives an ascent of 10 and a
    // descent of 3.
    if (!SetSize(face, size)) {
        height->ascent = std::ceil(size * 0.8f);
        height->descent = std::ceil(size * 0.2f);
        height->leading = 0;
        return;
    }
    const FT_Size_Metrics& metrics = face->face->size->metrics;
    height->ascent = std::ceil(metrics.ascender / 64.0f);
    // FreeType's descender is negative below the baseline, while font_height wants a positive
    // descent.
    height->descent = std::ceil(-metrics.descender / 64.0f);
    height->leading = std::max(0.0f, std::ceil(metrics.height / 64.0f) - height->ascent - height->descent);
}

float FontEngine::Layout(const char* family, const char* style, float size, const char* string, int32 length,
                         std::vector<PlacedGlyph>* glyphs)
{
    if (string == nullptr || length <= 0)
        return 0;
    std::lock_guard<std::mutex> lock(fLock);
    Face* face = FaceFor(family, style);
    const char* end = string + length;
    float pen = 0;
    // Each character is given 0.6 of the size, rounded, so 7 pixels at size 12. No glyphs are
    // placed.
    if (face->face == nullptr) {
        for (const char* s = string; s < end;) {
            next_code_point(&s, end);
            pen += std::round(size * 0.6f);
        }
        return pen;
    }
    while (string < end) {
        uint32 code = next_code_point(&string, end);
        const Glyph* glyph = GlyphFor(face, size, FT_Get_Char_Index(face->face, code));
        if (glyphs)
            glyphs->push_back({glyph, pen});
        // The pen moves by the glyph's advance alone, so a glyph that failed to load adds nothing.
        pen += glyph->advance;
    }
    return pen;
}

}  // namespace kit
