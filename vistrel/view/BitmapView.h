// BitmapView: the one view of an image window. It draws its bitmap at a zoom level
// (Zoom.h), one pixel to one pixel until told otherwise: view coordinates are those
// of the zoomed picture, so scrolling the view scrolls the picture, and a zoomed
// picture smaller than the view sits in its middle on the panels' grey (black in
// full screen). It keeps the enclosing scroll view's bars in line with the visible
// area, scrolls with the arrow keys and the wheel (sideways with Shift), zooms with
// the keys about the middle of what it shows and with Ctrl and the wheel about the
// pointer, closes the window on Escape (leaving full screen first) and opens the
// context menu on Space or Enter. The primary button alone drags out a selection
// that opens as a clip of the picture pixels under it; the middle button dragged
// pans, and clicked opens the context menu, as any other press does: it is the
// program's only menu.
//
// The view never owns its bitmap: the window owns it and swaps it (dithered or
// undithered) through ChangeBitmap. The view owns its context menu, which it builds
// on first use and keeps.
//
// Threads: every operation runs on the window's thread with the window locked; the
// bitmap's pixels may be written by other threads meanwhile, and the window's
// 'uprc' messages say which parts to draw again.
//
// While a picture is still arriving (StartArriving until FinishArriving), the view
// draws only the part reported through Arrived and shows the rest as an empty,
// black picture would, without reading it: a fresh bitmap's untouched memory is
// slow to read while the load fills it, and the window's first paint comes before
// almost any pixel.
#pragma once

#include "View.h"
#include "Zoom.h"

class BBitmap;
class BitmapAccessor;
class BMenu;
class BMenuItem;
class BPopUpMenu;
class BScrollBar;
class MyWindow;
struct KeyBinding;

class BitmapView : public BView {
public:
    explicit BitmapView(BBitmap* bitmap);
    virtual ~BitmapView();

    virtual void AttachedToWindow();
    virtual void Draw(BRect updateRect);
    virtual void MouseDown(BPoint where);
    virtual void KeyDown(const char* bytes, int32 numBytes);
    virtual void FrameResized(float width, float height);
    virtual void MessageReceived(BMessage* message);

    void ChangeBitmap(BBitmap* bitmap);
    void StartArriving();
    void Arrived(BRect rect);
    void FinishArriving();
    // Draws the part of the view that shows `pictureRect` (bitmap coordinates) now.
    void DrawPicturePart(BRect pictureRect);

    // The zoom level's rung, 100 % until changed; the window hears of every change.
    int32 ZoomIndex() const { return zoomIndex; }
    // Zooms keeping the picture point under `anchor` (view coordinates) where it is
    // on the screen, or, without one, the middle of the visible area.
    void SetZoom(int32 index, BPoint anchor);
    void SetZoom(int32 index);
    // The rung at which the whole picture shows in the view as large as it is now,
    // or as `width` × `height` pixels.
    int32 FitIndex() const;
    int32 FitIndex(float width, float height) const;
    // How the view lays out the picture now.
    ZoomMapping Mapping() const;
    // Black around the picture instead of grey.
    void SetFullScreen(bool fullScreen);
    BBitmap* Bitmap() const { return bitmap; }
    // nullptr until the context menu was first asked for.
    BPopUpMenu* ContextMenu() const { return menu; }

private:
    void TrackSelection(BPoint start);
    void TrackPan(BPoint start);
    void ScrollToClamped(BPoint leftTop);
    void UpdateScrollBars();
    void ZoomWithWheel(BMessage* message);
    void ActOnKey(const KeyBinding& binding, const char* bytes, int32 numBytes);
    void OpenContextMenu(BPoint where);
    void BuildMenu();
    BMenu* BuildAddonMenu(const char* label, uint32 command, BitmapAccessor* accessor);
    void RefreshMarks();
    void ScrollWithKey(char key);
    void DropQueuedKeyDowns();
    void DrawPicture(const ZoomMapping& mapping, BRect rect);
    void FillAround(BRect updateRect, BRect picture);
    void DrawNotArrived(BRect shown, BRect arrived);

    BBitmap* bitmap;
    int32 pictureWidth;  // pixels
    int32 pictureHeight;
    int32 zoomIndex;
    bool fullScreen;
    bool arriving;
    BRect arrivedArea;  // bitmap coordinates; the bounding rectangle of what arrived
    MyWindow* window;
    BScrollBar* hScrollBar;
    BScrollBar* vScrollBar;
    BPopUpMenu* menu;
    BMenuItem* noDitherItem;
    BMenuItem* askItem;
    BMenuItem* slideshowItem;
};
