// The one look of the kit's widgets: light-grey panels, bevelled buttons and bars,
// sunken white fields, a blue focus mark. Every widget draws through these so that
// they match; the colours are named here and nowhere else.
#pragma once

#include "GraphicsDefs.h"
#include "Rect.h"

class BView;

namespace kit {
namespace look {

rgb_color Panel();  // (222, 222, 222): the panels' grey
rgb_color Face();   // button, thumb and arrow faces
rgb_color PressedFace();
rgb_color Trough();      // scroll bar and slider troughs
rgb_color Shine();       // bevel highlight
rgb_color Shadow();      // bevel shadow
rgb_color DarkShadow();  // outer edges
rgb_color Frame();       // outlines of controls
rgb_color DisabledFrame();
rgb_color Text();
rgb_color DisabledText();
rgb_color FieldBackground();  // text fields and lists
rgb_color Selection();        // selected rows and text, with the focus
rgb_color InactiveSelection();
rgb_color SelectedText();
rgb_color Focus();    // the keyboard focus mark
rgb_color BarFill();  // status bars and slider fills

// A raised, bevelled face filling `rect`: outline, highlight at the top left, shadow
// at the bottom right; pressed turns it inward.
void DrawButtonFace(BView* view, BRect rect, bool pressed, bool enabled);
// The heavier outer frame of a default button, `width` pixels wide, around `rect`.
void DrawDefaultRing(BView* view, BRect rect, float width, bool enabled);
// A sunken 1-pixel-outlined well of `fill` colour (text fields, check boxes).
void DrawSunkenField(BView* view, BRect rect, rgb_color fill, bool enabled, bool focused);
// A line under text with the focus.
void DrawFocusLine(BView* view, float left, float right, float y);

enum ArrowDirection { kArrowLeft, kArrowRight, kArrowUp, kArrowDown };
// A filled triangle centred in `box`.
void DrawArrow(BView* view, BRect box, ArrowDirection direction, rgb_color color);
// A tick mark inside `box`.
void DrawCheckMark(BView* view, BRect box, rgb_color color);

// The baseline that centres one line of the view's font in `rect`.
float CenteredBaseline(const BView* view, BRect rect);
// Height of one line of the view's font, ascent + descent + leading, rounded up.
float LineHeight(const BView* view);

}  // namespace look
}  // namespace kit
