// BView: a rectangle of a window that draws and takes input. Views form a tree under
// the window; a view's frame is in its parent's coordinates, its bounds in its own,
// and scrolling moves the bounds' origin (ScrollBy(0, 10) shows what lay 10 pixels
// lower). A child is clipped to its parent and covers it.
//
// Threads and locks: a view is used on its window's thread, or by another thread
// that holds the window's lock; a view not yet in a window belongs to whoever made
// it. Drawing is immediate: each call paints the window's backing store at once,
// clipped to the view (and, inside Draw, to the area being updated), and what was
// painted reaches the screen at the end of the message being handled, or on Flush
// and Sync. Invalidate asks for Draw later, after the current message.
//
// Ownership: a window owns the views added to it, and a view its children: deleting
// the window or the parent deletes them. RemoveChild hands the child back.
#pragma once

#include <memory>
#include <vector>

#include "Font.h"
#include "GraphicsDefs.h"
#include "Handler.h"
#include "InterfaceDefs.h"
#include "Rect.h"
#include "Region.h"

class BBitmap;
class BMessage;
class BScrollBar;
class BWindow;

// View flags.
enum {
    B_FULL_UPDATE_ON_RESIZE = 0x80000000,
    B_WILL_DRAW = 0x20000000,
    B_PULSE_NEEDED = 0x04000000,
    B_NAVIGABLE_JUMP = 0x02000000,
    B_FRAME_EVENTS = 0x01000000,
    B_NAVIGABLE = 0x00800000,
    B_SUBPIXEL_PRECISE = 0x00400000,
    B_DRAW_ON_CHILDREN = 0x00200000,
    B_INPUT_METHOD_AWARE = 0x00100000
};

// Rectangle tracking styles.
enum { B_TRACK_WHOLE_RECT, B_TRACK_RECT_CORNER };

// The transit of MouseMoved.
enum { B_ENTERED_VIEW = 0, B_INSIDE_VIEW, B_EXITED_VIEW, B_OUTSIDE_VIEW };

// Event masks: a view that asks for B_POINTER_EVENTS gets every mouse message until
// the buttons are up, wherever the pointer goes.
enum { B_POINTER_EVENTS = 0x00000001, B_KEYBOARD_EVENTS = 0x00000002 };

enum { B_LOCK_WINDOW_FOCUS = 0x00000001, B_SUSPEND_VIEW_FOCUS = 0x00000002, B_NO_POINTER_HISTORY = 0x00000004 };

struct escapement_delta {
    float nonspace;
    float space;
};

class BView : public BHandler {
public:
    BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
    virtual ~BView();

    // Hooks.
    virtual void AttachedToWindow();
    virtual void AllAttached();
    virtual void DetachedFromWindow();
    virtual void AllDetached();
    virtual void Draw(BRect updateRect);
    virtual void DrawAfterChildren(BRect updateRect);
    virtual void MouseDown(BPoint where);
    virtual void MouseUp(BPoint where);
    virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
    virtual void KeyDown(const char* bytes, int32 numBytes);
    virtual void KeyUp(const char* bytes, int32 numBytes);
    virtual void FrameMoved(BPoint newPosition);
    virtual void FrameResized(float newWidth, float newHeight);
    virtual void WindowActivated(bool active);
    virtual void MakeFocus(bool focus = true);
    // The mouse wheel reaches the view under the pointer here and, when the view does
    // not take it, goes on to its parent (a scroll view scrolls its target).
    virtual void MessageReceived(BMessage* message);
    virtual void Show();
    virtual void Hide();

    // The tree.
    void AddChild(BView* child, BView* before = nullptr);
    bool RemoveChild(BView* child);
    bool RemoveSelf();
    int32 CountChildren() const;
    BView* ChildAt(int32 index) const;
    BView* NextSibling() const;
    BView* PreviousSibling() const;
    BView* Parent() const;
    BWindow* Window() const;
    BView* FindView(const char* name) const;
    bool IsHidden() const;

    // Geometry.
    BRect Frame() const;
    BRect Bounds() const;
    BPoint LeftTop() const;
    void MoveTo(BPoint where);
    void MoveTo(float x, float y);
    void MoveBy(float dx, float dy);
    void ResizeTo(float width, float height);
    void ResizeBy(float dx, float dy);
    virtual void ScrollTo(BPoint where);
    void ScrollTo(float x, float y);
    void ScrollBy(float dx, float dy);
    virtual void SetResizingMode(uint32 mode);
    uint32 ResizingMode() const;
    virtual void SetFlags(uint32 flags);
    uint32 Flags() const;

    void ConvertToScreen(BPoint* point) const;
    BPoint ConvertToScreen(BPoint point) const;
    void ConvertToScreen(BRect* rect) const;
    BRect ConvertToScreen(BRect rect) const;
    void ConvertFromScreen(BPoint* point) const;
    BPoint ConvertFromScreen(BPoint point) const;
    void ConvertFromScreen(BRect* rect) const;
    BRect ConvertFromScreen(BRect rect) const;
    void ConvertToParent(BPoint* point) const;
    BPoint ConvertToParent(BPoint point) const;
    void ConvertToParent(BRect* rect) const;
    BRect ConvertToParent(BRect rect) const;
    void ConvertFromParent(BPoint* point) const;
    BPoint ConvertFromParent(BPoint point) const;
    void ConvertFromParent(BRect* rect) const;
    BRect ConvertFromParent(BRect rect) const;

    // Updates and focus.
    void Invalidate(BRect rect);
    void Invalidate(const BRegion* region);
    void Invalidate();
    bool IsFocus() const;
    void Flush() const;
    void Sync() const;

    // The pointer in view coordinates and the buttons held. With checkMessageQueue the
    // mouse messages waiting in the window's queue are taken out first, up to and
    // including the next press or release, and the last one taken is reported, so a
    // polling loop follows the pointer without falling behind and misses no release.
    void GetMouse(BPoint* location, uint32* buttons, bool checkMessageQueue = true);
    // The display draws a rubber band from `startRect` while the caller polls GetMouse.
    void BeginRectTracking(BRect startRect, uint32 style = B_TRACK_WHOLE_RECT);
    void EndRectTracking();
    status_t SetEventMask(uint32 mask, uint32 options = 0);
    uint32 EventMask();
    status_t SetMouseEventMask(uint32 mask, uint32 options = 0);

    // The scroll bar of the given orientation whose target is this view, or nullptr.
    BScrollBar* ScrollBar(orientation direction) const;

    // Drawing state.
    virtual void SetViewColor(rgb_color color);
    void SetViewColor(uchar red, uchar green, uchar blue, uchar alpha = 255);
    rgb_color ViewColor() const;
    virtual void SetHighColor(rgb_color color);
    void SetHighColor(uchar red, uchar green, uchar blue, uchar alpha = 255);
    rgb_color HighColor() const;
    virtual void SetLowColor(rgb_color color);
    void SetLowColor(uchar red, uchar green, uchar blue, uchar alpha = 255);
    rgb_color LowColor() const;
    virtual void SetDrawingMode(drawing_mode mode);
    drawing_mode DrawingMode() const;
    virtual void SetPenSize(float size);
    float PenSize() const;
    void MovePenTo(BPoint point);
    void MovePenTo(float x, float y);
    void MovePenBy(float x, float y);
    BPoint PenLocation() const;
    virtual void SetFont(const BFont* font, uint32 mask = B_FONT_ALL);
    void GetFont(BFont* font) const;
    void SetFontSize(float size);
    void GetFontHeight(font_height* height) const;
    float StringWidth(const char* string) const;
    float StringWidth(const char* string, int32 length) const;
    void PushState();
    void PopState();
    // Drawing is further clipped to `region` (view coordinates); nullptr lifts that.
    void ConstrainClippingRegion(BRegion* region);
    void GetClippingRegion(BRegion* region) const;

    // Drawing.
    void StrokeLine(BPoint to, pattern p = B_SOLID_HIGH);
    void StrokeLine(BPoint from, BPoint to, pattern p = B_SOLID_HIGH);
    void StrokeRect(BRect rect, pattern p = B_SOLID_HIGH);
    void FillRect(BRect rect, pattern p = B_SOLID_HIGH);
    void FillRegion(BRegion* region, pattern p = B_SOLID_HIGH);
    void InvertRect(BRect rect);
    void StrokeEllipse(BRect rect, pattern p = B_SOLID_HIGH);
    void StrokeEllipse(BPoint center, float xRadius, float yRadius, pattern p = B_SOLID_HIGH);
    void FillEllipse(BRect rect, pattern p = B_SOLID_HIGH);
    void FillEllipse(BPoint center, float xRadius, float yRadius, pattern p = B_SOLID_HIGH);
    void StrokeRoundRect(BRect rect, float xRadius, float yRadius, pattern p = B_SOLID_HIGH);
    void FillRoundRect(BRect rect, float xRadius, float yRadius, pattern p = B_SOLID_HIGH);
    void StrokeTriangle(BPoint a, BPoint b, BPoint c, pattern p = B_SOLID_HIGH);
    void FillTriangle(BPoint a, BPoint b, BPoint c, pattern p = B_SOLID_HIGH);
    void StrokePolygon(const BPoint* points, int32 count, bool closed = true, pattern p = B_SOLID_HIGH);
    void FillPolygon(const BPoint* points, int32 count, pattern p = B_SOLID_HIGH);
    // Text in the high colour, the point on the baseline at the first character's
    // left; the pen moves to the end of the string.
    void DrawString(const char* string, escapement_delta* delta = nullptr);
    void DrawString(const char* string, BPoint where, escapement_delta* delta = nullptr);
    void DrawString(const char* string, int32 length, escapement_delta* delta = nullptr);
    void DrawString(const char* string, int32 length, BPoint where, escapement_delta* delta = nullptr);
    void DrawChar(char c);
    void DrawChar(char c, BPoint where);
    // Bitmaps of every colour space: the whole bitmap at the pen or at a point, or the
    // `source` part of it (bitmap coordinates) into `destination`, scaled when the
    // sizes differ. Transparent pixels show a checkerboard in B_OP_COPY.
    void DrawBitmap(const BBitmap* bitmap);
    void DrawBitmap(const BBitmap* bitmap, BPoint where);
    void DrawBitmap(const BBitmap* bitmap, BRect destination);
    void DrawBitmap(const BBitmap* bitmap, BRect source, BRect destination);
    void DrawBitmapAsync(const BBitmap* bitmap, BPoint where);
    void DrawBitmapAsync(const BBitmap* bitmap, BRect source, BRect destination);

protected:
    // The link to scroll bars. A scroll bar is a child of its target's parent; asked
    // for (the view it scrolls, its orientation) it returns itself, which is how
    // ScrollBar() finds it, and it hears of every scroll of that view through
    // TargetScrolled, to keep its value in step. A plain view returns nullptr.
    virtual BScrollBar* ScrollBarFor(const BView* target, orientation direction) const;
    virtual void TargetScrolled(const BView* target, BPoint origin);

private:
    friend class BWindow;
    struct State;

    void AttachTo(BWindow* window);
    void DetachFrom();
    void CallAttached();
    void CallDetached();
    void ParentResized(float dx, float dy);
    void LayoutChildren(float dx, float dy);
    void NotifyFrameChanged(bool moved, bool resized);
    void InvalidateClipping();
    const BRegion& VisibleRegion();
    BPoint WindowOffset() const;
    BRect VisibleInWindow() const;
    void PaintUpdate(const BRegion& update);
    void EraseUpdate(const BRegion& area);
    template <class Operation>
    void Paint(const Operation& operation);
    void DrawText(const char* string, int32 length, BPoint where, const escapement_delta* delta);
    bool IsHiddenInTree() const;
    void NavigateFocus(bool forward);

    BWindow* fWindow;
    BView* fParent;
    std::vector<BView*> fChildren;
    BRect fFrame;
    BPoint fOrigin;  // the bounds' left-top
    uint32 fResizingMode;
    uint32 fFlags;
    uint32 fEventMask;
    int32 fShowLevel;
    rgb_color fViewColor;
    std::vector<State> fStates;          // the drawing state, pushed by PushState
    std::unique_ptr<BRegion> fUserClip;  // ConstrainClippingRegion, view coordinates
    BRegion fVisible;                    // window coordinates
    uint64 fVisibleGeneration;
    const BRegion* fUpdateRegion;  // while Draw runs: the area being updated
    bool fTracking;
};
