/*
 * Holds a font as two name buffers, a size and a face mask, and hands every measurement to the
 * shared FontEngine. The style name and the face bits describe the same thing twice, so the
 * setters that change one derive the other through style_for_face and face_for_style. The three
 * global fonts are built by FontAccess, which fills the fields directly, and setting a family by
 * name is what first needs fontconfig. TruncateString is built on StringWidth, so its cuts follow
 * the same layout that drawing uses.
 */
#include "Font.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "FontEngine.h"

namespace {

// Cuts a name that is too long to size - 1 bytes and always ends it with a zero, so later strcmp
// and strcpy calls on the fields stay in bounds; a null source gives an empty name.
void copy_name(char* destination, const char* source, size_t size)
{
    snprintf(destination, size, "%s", source ? source : "");
}

const char* style_for_face(uint16 face)
{
    bool bold = face & B_BOLD_FACE, italic = face & B_ITALIC_FACE;
    if (bold && italic)
        return "Bold Oblique";
    if (bold)
        return "Bold";
    if (italic)
        return "Oblique";
    return "Book";
}

// Matches parts of the name, so "Bold Oblique" gives both bits, while a name with none of these
// words, such as "Book", gives B_REGULAR_FACE and never 0.
uint16 face_for_style(const char* style)
{
    uint16 face = 0;
    if (strstr(style, "Bold"))
        face |= B_BOLD_FACE;
    if (strstr(style, "Oblique") || strstr(style, "Italic"))
        face |= B_ITALIC_FACE;
    return face ? face : (uint16)B_REGULAR_FACE;
}

}  // namespace

// Sets a font's names without asking fontconfig, so that making the kit's fonts at
// start-up costs nothing until text is first measured or drawn.
class FontAccess {
public:
    static BFont Make(const char* family, const char* style, float size)
    {
        BFont font;
        copy_name(font.fFamily, family, sizeof(font.fFamily));
        copy_name(font.fStyle, style, sizeof(font.fStyle));
        font.fFace = face_for_style(style);
        font.fSize = size;
        return font;
    }
};

namespace {

// Made on first use so that the kit's fonts exist before any static initialiser of
// another library asks for them.
const BFont& plain_font()
{
    static const BFont font = FontAccess::Make("DejaVu Sans", "Book", 12);
    return font;
}
const BFont& bold_font()
{
    static const BFont font = FontAccess::Make("DejaVu Sans", "Bold", 12);
    return font;
}
const BFont& fixed_font()
{
    static const BFont font = FontAccess::Make("DejaVu Sans Mono", "Book", 12);
    return font;
}

}  // namespace

const BFont* be_plain_font = &plain_font();
const BFont* be_bold_font = &bold_font();
const BFont* be_fixed_font = &fixed_font();

BFont::BFont() : fSize(12), fFace(B_REGULAR_FACE)
{
    copy_name(fFamily, "DejaVu Sans", sizeof(fFamily));
    copy_name(fStyle, "Book", sizeof(fStyle));
}

BFont::BFont(const BFont& font)
{
    *this = font;
}

// Starts from the default font, so a null pointer still leaves a complete object.
BFont::BFont(const BFont* font) : BFont()
{
    if (font)
        *this = *font;
}

BFont& BFont::operator=(const BFont& font)
{
    memcpy(fFamily, font.fFamily, sizeof(fFamily));
    memcpy(fStyle, font.fStyle, sizeof(fStyle));
    fSize = font.fSize;
    fFace = font.fFace;
    return *this;
}

bool BFont::operator==(const BFont& font) const
{
    return strcmp(fFamily, font.fFamily) == 0 && strcmp(fStyle, font.fStyle) == 0 && fSize == font.fSize
           && fFace == font.fFace;
}

status_t BFont::SetFamilyAndStyle(const char* family, const char* style)
{
    // The check comes before any field is written, so an unknown family leaves the font unchanged.
    // The style is stored without being looked up.
    if (family && !kit::FontEngine::Default().HasFamily(family))
        return B_NAME_NOT_FOUND;
    if (family)
        copy_name(fFamily, family, sizeof(fFamily));
    if (style) {
        copy_name(fStyle, style, sizeof(fStyle));
        fFace = face_for_style(style);
    }
    return B_OK;
}

void BFont::SetFamilyAndFace(const char* family, uint16 face)
{
    // An unknown family is passed over without an error, and the face is still applied to the
    // family already set.
    if (family && kit::FontEngine::Default().HasFamily(family))
        copy_name(fFamily, family, sizeof(fFamily));
    SetFace(face);
}

void BFont::GetFamilyAndStyle(font_family* family, font_style* style) const
{
    if (family)
        copy_name(*family, fFamily, sizeof(*family));
    if (style)
        copy_name(*style, fStyle, sizeof(*style));
}

void BFont::SetSize(float size)
{
    fSize = size > 0 ? size : 1;
}
float BFont::Size() const
{
    return fSize;
}

void BFont::SetFace(uint16 face)
{
    // The mask is kept whole, but only its bold and italic bits choose the style name.
    fFace = face;
    copy_name(fStyle, style_for_face(face), sizeof(fStyle));
}

uint16 BFont::Face() const
{
    return fFace;
}

void BFont::GetHeight(font_height* height) const
{
    if (height)
        kit::FontEngine::Default().GetHeight(fFamily, fStyle, fSize, height);
}

float BFont::StringWidth(const char* string) const
{
    return string ? StringWidth(string, (int32)strlen(string)) : 0;
}

float BFont::StringWidth(const char* string, int32 length) const
{
    return kit::FontEngine::Default().Layout(fFamily, fStyle, fSize, string, length, nullptr);
}

void BFont::GetStringWidths(const char* strings[], const int32 lengths[], int32 count, float widths[]) const
{
    for (int32 i = 0; i < count; i++)
        widths[i] = StringWidth(strings[i], lengths[i]);
}

// Replaces characters with an ellipsis until the text fits. Dropping one single-byte character for
// the three-byte ellipsis can make the result two bytes longer than the input, so the buffer
// behind result needs that room.
void BFont::TruncateString(const char* string, uint32 mode, float width, char* result) const
{
    if (string == nullptr || result == nullptr)
        return;
    std::string text(string);
    if (StringWidth(string) <= width) {
        strcpy(result, string);
        return;
    }
    static const std::string kEllipsis = "\xE2\x80\xA6";
    // Character starts, so cuts never split a UTF-8 sequence.
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size(); i++)
        if (((uint8)text[i] & 0xc0) != 0x80)
            starts.push_back(i);
    // The end of the text is a last entry, so a tail of no characters yields an empty suffix.
    starts.push_back(text.size());
    size_t characters = starts.size() - 1;
    std::string best = kEllipsis;
    // Tries the longest candidate first, from one character fewer than the text down to none. In
    // the middle mode "abcdef" with keep 3 has head 2 and tail 1, which gives "ab", the ellipsis
    // and "f". If nothing fits, the lone ellipsis remains, even when it is wider than the limit.
    for (size_t keep = characters; keep-- > 0;) {
        std::string candidate;
        if (mode == B_TRUNCATE_BEGINNING) {
            candidate = kEllipsis + text.substr(starts[characters - keep]);
        } else if (mode == B_TRUNCATE_MIDDLE || mode == B_TRUNCATE_SMART) {
            size_t head = (keep + 1) / 2, tail = keep - head;
            candidate = text.substr(0, starts[head]) + kEllipsis + text.substr(starts[characters - tail]);
        } else {
            candidate = text.substr(0, starts[keep]) + kEllipsis;
        }
        if (StringWidth(candidate.c_str()) <= width) {
            best = candidate;
            break;
        }
    }
    strcpy(result, best.c_str());
}

void BFont::PrintToStream() const
{
    printf("BFont(\"%s\" \"%s\" %.1f)\n", fFamily, fStyle, fSize);
}
