// BFont: a typeface (family and style), a size in pixels and a face. Text is drawn
// by FreeType from the system's fonts, found through fontconfig; the kit's fonts are
// DejaVu Sans (plain and bold) and DejaVu Sans Mono (fixed). Measuring and drawing
// may happen on any thread; the glyphs are cached for the life of the program.
#pragma once

#include "GraphicsDefs.h"
#include "SupportDefs.h"

typedef char font_family[B_FONT_FAMILY_LENGTH + 1];
typedef char font_style[B_FONT_STYLE_LENGTH + 1];

struct font_height {
    float ascent;
    float descent;
    float leading;
};

enum {
    B_ITALIC_FACE = 0x0001,
    B_UNDERSCORE_FACE = 0x0002,
    B_NEGATIVE_FACE = 0x0004,
    B_OUTLINED_FACE = 0x0008,
    B_STRIKEOUT_FACE = 0x0010,
    B_BOLD_FACE = 0x0020,
    B_REGULAR_FACE = 0x0040
};

// What SetFont takes from a font.
enum {
    B_FONT_FAMILY_AND_STYLE = 0x0001,
    B_FONT_SIZE = 0x0002,
    B_FONT_SHEAR = 0x0004,
    B_FONT_ROTATION = 0x0008,
    B_FONT_SPACING = 0x0010,
    B_FONT_ENCODING = 0x0020,
    B_FONT_FACE = 0x0040,
    B_FONT_FLAGS = 0x0080,
    B_FONT_ALL = 0x00FF
};

// How TruncateString shortens a string that is too wide.
enum { B_TRUNCATE_END = 0, B_TRUNCATE_BEGINNING = 1, B_TRUNCATE_MIDDLE = 2, B_TRUNCATE_SMART = 3 };

class BFont {
public:
    BFont();
    BFont(const BFont& font);
    BFont(const BFont* font);
    BFont& operator=(const BFont& font);
    bool operator==(const BFont& font) const;
    bool operator!=(const BFont& font) const { return !(*this == font); }

    // B_NAME_NOT_FOUND when fontconfig knows no such family; the font is then unchanged.
    status_t SetFamilyAndStyle(const char* family, const char* style);
    void SetFamilyAndFace(const char* family, uint16 face);
    void GetFamilyAndStyle(font_family* family, font_style* style) const;
    void SetSize(float size);
    float Size() const;
    void SetFace(uint16 face);
    uint16 Face() const;

    // Ascent and descent from the baseline, and the gap between lines, in pixels.
    void GetHeight(font_height* height) const;
    float StringWidth(const char* string) const;
    float StringWidth(const char* string, int32 length) const;
    // Widths of several UTF-8 strings at once.
    void GetStringWidths(const char* strings[], const int32 lengths[], int32 count, float widths[]) const;
    // Writes into `result` (room for strlen(string) + 3 bytes, the ellipsis' three) the
    // string shortened with "…" to fit `width`, cut at its end, beginning or middle.
    void TruncateString(const char* string, uint32 mode, float width, char* result) const;

    void PrintToStream() const;

private:
    friend class FontAccess;

    font_family fFamily;
    font_style fStyle;
    float fSize;
    uint16 fFace;
};

extern const BFont* be_plain_font;
extern const BFont* be_bold_font;
extern const BFont* be_fixed_font;
