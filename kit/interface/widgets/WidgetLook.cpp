/*
 * Supplies the colours, frames, marks and font measurements that the widgets share. The drawing
 * functions paint straight into the view they are given, taking their rectangles as inclusive
 * pixel bounds. They set the view's high colour and do not restore it, so a caller must set its
 * own again before it goes on drawing.
 */
#include "WidgetLook.h"

#include <cmath>

#include "InterfaceDefs.h"
#include "View.h"

namespace kit {
namespace look {

// The look's colours, each named once.
#define VISTREL_LOOK_COLOR(Name, color) \
    rgb_color Name()                    \
    {                                   \
        return color;                   \
    }

// Each entry becomes a function that evaluates its expression on every call, so the ui_color
// entries are looked up anew each time while the make_color ones are fixed.
VISTREL_LOOK_COLOR(Panel, ui_color(B_PANEL_BACKGROUND_COLOR))
VISTREL_LOOK_COLOR(Face, make_color(238, 238, 238))
VISTREL_LOOK_COLOR(PressedFace, make_color(196, 196, 196))
VISTREL_LOOK_COLOR(Trough, make_color(200, 200, 200))
VISTREL_LOOK_COLOR(Shine, make_color(255, 255, 255))
VISTREL_LOOK_COLOR(Shadow, make_color(168, 168, 168))
VISTREL_LOOK_COLOR(DarkShadow, make_color(120, 120, 120))
VISTREL_LOOK_COLOR(Frame, make_color(104, 104, 104))
VISTREL_LOOK_COLOR(DisabledFrame, make_color(168, 168, 168))
VISTREL_LOOK_COLOR(Text, ui_color(B_PANEL_TEXT_COLOR))
VISTREL_LOOK_COLOR(DisabledText, make_color(150, 150, 150))
VISTREL_LOOK_COLOR(FieldBackground, ui_color(B_DOCUMENT_BACKGROUND_COLOR))
VISTREL_LOOK_COLOR(Selection, ui_color(B_CONTROL_HIGHLIGHT_COLOR))
VISTREL_LOOK_COLOR(InactiveSelection, make_color(190, 190, 190))
VISTREL_LOOK_COLOR(SelectedText, make_color(255, 255, 255))
VISTREL_LOOK_COLOR(Focus, ui_color(B_KEYBOARD_NAVIGATION_COLOR))
VISTREL_LOOK_COLOR(BarFill, make_color(80, 128, 200))
#undef VISTREL_LOOK_COLOR

// Light along the top and left edges of r, dark along the bottom and right.
static void draw_bevel(BView* view, BRect r, rgb_color light, rgb_color dark)
{
    view->SetHighColor(light);
    view->StrokeLine(r.LeftBottom(), r.LeftTop());
    view->StrokeLine(r.LeftTop(), r.RightTop());
    view->SetHighColor(dark);
    // The dark lines start one pixel in, so the two corners they share with the light lines stay
    // light: for a square from 0 to 9, (0, 9) and (9, 0).
    view->StrokeLine(BPoint(r.left + 1, r.bottom), r.RightBottom());
    view->StrokeLine(r.RightBottom(), BPoint(r.right, r.top + 1));
}

void DrawButtonFace(BView* view, BRect r, bool pressed, bool enabled)
{
    view->SetHighColor(enabled ? Frame() : DisabledFrame());
    view->StrokeRect(r);
    BRect inside = r.InsetByCopy(1, 1);
    if (!inside.IsValid())
        return;
    view->SetHighColor(pressed ? PressedFace() : Face());
    view->FillRect(inside);
    // A disabled button stays flat, with outline and face but no bevel.
    if (!enabled)
        return;
    draw_bevel(view, inside, pressed ? Shadow() : Shine(), pressed ? Shine() : Shadow());
}

void DrawDefaultRing(BView* view, BRect r, float width, bool enabled)
{
    view->SetHighColor(enabled ? DarkShadow() : DisabledFrame());
    // The ring grows inward from r: a width of 3 strokes outlines inset by 0, 1 and 2.
    for (float i = 0; i < width; i++)
        view->StrokeRect(r.InsetByCopy(i, i));
}

void DrawSunkenField(BView* view, BRect r, rgb_color fill, bool enabled, bool focused)
{
    // Light and dark are swapped compared with a raised face, which makes the field look sunken.
    draw_bevel(view, r, Shadow(), Shine());
    BRect inner = r.InsetByCopy(1, 1);
    // The focus colour wins over the enabled and disabled outlines.
    view->SetHighColor(focused ? Focus() : (enabled ? Frame() : DisabledFrame()));
    view->StrokeRect(inner);
    BRect well = inner.InsetByCopy(1, 1);
    // Bevel and outline take two pixels on each side, so a field under five pixels in either
    // direction has no well to fill.
    if (well.IsValid()) {
        view->SetHighColor(enabled ? fill : Panel());
        view->FillRect(well);
    }
}

void DrawFocusLine(BView* view, float left, float right, float y)
{
    view->SetHighColor(Focus());
    view->StrokeLine(BPoint(left, y), BPoint(right, y));
}

// Where each ArrowDirection points, in its order.
static const BPoint kArrowAxes[] = {BPoint(-1, 0), BPoint(1, 0), BPoint(0, -1), BPoint(0, 1)};

// The direction indexes kArrowAxes, so the table and the enum must keep the same order. For a
// right arrow in a box from 0 to 15, size is 7, half 3 and reach 4 around the centre (7, 7),
// giving the tip (10, 7) and the base corners (4, 3) and (4, 11).
void DrawArrow(BView* view, BRect box, ArrowDirection direction, rgb_color color)
{
    float size = std::floor(std::fmin(box.Width(), box.Height()) / 2.0f);
    if (size < 2)
        size = 2;
    float half = std::floor(size / 2.0f);
    float cx = std::floor((box.left + box.right) / 2.0f);
    float cy = std::floor((box.top + box.bottom) / 2.0f);
    // The tip lies half the size along the arrow's axis; the base spans the size
    // across it, half the size behind the centre.
    BPoint axis = kArrowAxes[direction];
    // Swapping the axis's components gives the direction at right angles to it, along which the
    // base is spread.
    BPoint across(std::fabs(axis.y), std::fabs(axis.x));
    BPoint centre(cx, cy);
    BPoint base = centre - BPoint(axis.x * half, axis.y * half);
    float reach = size - half;
    BPoint a = centre + BPoint(axis.x * half, axis.y * half);
    BPoint b = base - BPoint(across.x * reach, across.y * reach);
    BPoint c = base + BPoint(across.x * reach, across.y * reach);
    view->SetHighColor(color);
    view->FillTriangle(a, b, c);
}

void DrawCheckMark(BView* view, BRect box, rgb_color color)
{
    view->SetHighColor(color);
    float w = box.Width();
    float h = box.Height();
    BPoint start(box.left + w * 0.15f, box.top + h * 0.5f);
    BPoint bottom(box.left + w * 0.4f, box.top + h * 0.8f);
    BPoint end(box.left + w * 0.85f, box.top + h * 0.15f);
    // The second pass, one pixel lower, thickens the strokes. In a box from 0 to 20 the first runs
    // from (3, 10) through (8, 16) to (17, 3).
    for (float dy = 0; dy <= 1; dy++) {
        view->StrokeLine(BPoint(start.x, start.y + dy), BPoint(bottom.x, bottom.y + dy));
        view->StrokeLine(BPoint(bottom.x, bottom.y + dy), BPoint(end.x, end.y + dy));
    }
}

float LineHeight(const BView* view)
{
    font_height fh;
    view->GetFontHeight(&fh);
    return std::ceil(fh.ascent + fh.descent + fh.leading);
}

float CenteredBaseline(const BView* view, BRect rect)
{
    font_height fh;
    view->GetFontHeight(&fh);
    // Ascent and descent are rounded up separately and leading is left out, so this can differ
    // from LineHeight. With ascent 9.3 and descent 2.5 the text takes 10 + 3 = 13 rows; in a rect
    // from 0 to 24 its top is 6 and the baseline 16.
    float textHeight = std::ceil(fh.ascent) + std::ceil(fh.descent);
    float top = rect.top + std::floor((rect.Height() + 1 - textHeight) / 2.0f);
    return top + std::ceil(fh.ascent);
}

}  // namespace look
}  // namespace kit
