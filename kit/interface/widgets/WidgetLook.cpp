#include "WidgetLook.h"

#include <cmath>

#include "InterfaceDefs.h"
#include "View.h"

namespace kit {
namespace look {

rgb_color Panel()
{
    return ui_color(B_PANEL_BACKGROUND_COLOR);
}
rgb_color Face()
{
    return make_color(238, 238, 238);
}
rgb_color PressedFace()
{
    return make_color(196, 196, 196);
}
rgb_color Trough()
{
    return make_color(200, 200, 200);
}
rgb_color Shine()
{
    return make_color(255, 255, 255);
}
rgb_color Shadow()
{
    return make_color(168, 168, 168);
}
rgb_color DarkShadow()
{
    return make_color(120, 120, 120);
}
rgb_color Frame()
{
    return make_color(104, 104, 104);
}
rgb_color DisabledFrame()
{
    return make_color(168, 168, 168);
}
rgb_color Text()
{
    return ui_color(B_PANEL_TEXT_COLOR);
}
rgb_color DisabledText()
{
    return make_color(150, 150, 150);
}
rgb_color FieldBackground()
{
    return ui_color(B_DOCUMENT_BACKGROUND_COLOR);
}
rgb_color Selection()
{
    return ui_color(B_CONTROL_HIGHLIGHT_COLOR);
}
rgb_color InactiveSelection()
{
    return make_color(190, 190, 190);
}
rgb_color SelectedText()
{
    return make_color(255, 255, 255);
}
rgb_color Focus()
{
    return ui_color(B_KEYBOARD_NAVIGATION_COLOR);
}
rgb_color BarFill()
{
    return make_color(80, 128, 200);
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
    if (!enabled)
        return;
    rgb_color light = pressed ? Shadow() : Shine();
    rgb_color dark = pressed ? Shine() : Shadow();
    view->SetHighColor(light);
    view->StrokeLine(inside.LeftBottom(), inside.LeftTop());
    view->StrokeLine(inside.LeftTop(), inside.RightTop());
    view->SetHighColor(dark);
    view->StrokeLine(BPoint(inside.left + 1, inside.bottom), inside.RightBottom());
    view->StrokeLine(inside.RightBottom(), BPoint(inside.right, inside.top + 1));
}

void DrawDefaultRing(BView* view, BRect r, float width, bool enabled)
{
    view->SetHighColor(enabled ? DarkShadow() : DisabledFrame());
    for (float i = 0; i < width; i++)
        view->StrokeRect(r.InsetByCopy(i, i));
}

void DrawSunkenField(BView* view, BRect r, rgb_color fill, bool enabled, bool focused)
{
    view->SetHighColor(Shadow());
    view->StrokeLine(r.LeftBottom(), r.LeftTop());
    view->StrokeLine(r.LeftTop(), r.RightTop());
    view->SetHighColor(Shine());
    view->StrokeLine(BPoint(r.left + 1, r.bottom), r.RightBottom());
    view->StrokeLine(r.RightBottom(), BPoint(r.right, r.top + 1));
    BRect inner = r.InsetByCopy(1, 1);
    view->SetHighColor(focused ? Focus() : (enabled ? Frame() : DisabledFrame()));
    view->StrokeRect(inner);
    BRect well = inner.InsetByCopy(1, 1);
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

void DrawArrow(BView* view, BRect box, ArrowDirection direction, rgb_color color)
{
    float size = std::floor(std::fmin(box.Width(), box.Height()) / 2.0f);
    if (size < 2)
        size = 2;
    float half = std::floor(size / 2.0f);
    float cx = std::floor((box.left + box.right) / 2.0f);
    float cy = std::floor((box.top + box.bottom) / 2.0f);
    BPoint a, b, c;
    switch (direction) {
        case kArrowLeft:
            a = BPoint(cx - half, cy);
            b = BPoint(cx + half, cy - size + half);
            c = BPoint(cx + half, cy + size - half);
            break;
        case kArrowRight:
            a = BPoint(cx + half, cy);
            b = BPoint(cx - half, cy - size + half);
            c = BPoint(cx - half, cy + size - half);
            break;
        case kArrowUp:
            a = BPoint(cx, cy - half);
            b = BPoint(cx - size + half, cy + half);
            c = BPoint(cx + size - half, cy + half);
            break;
        case kArrowDown:
            a = BPoint(cx, cy + half);
            b = BPoint(cx - size + half, cy - half);
            c = BPoint(cx + size - half, cy - half);
            break;
    }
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
    float textHeight = std::ceil(fh.ascent) + std::ceil(fh.descent);
    float top = rect.top + std::floor((rect.Height() + 1 - textHeight) / 2.0f);
    return top + std::ceil(fh.ascent);
}

}  // namespace look
}  // namespace kit
