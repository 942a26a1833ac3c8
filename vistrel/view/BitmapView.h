// BitmapView: the one view of an image window. It draws its bitmap one pixel to one
// pixel (view coordinates are bitmap coordinates, so scrolling the view scrolls the
// picture), keeps the enclosing scroll view's bars in line with the visible area,
// scrolls with the arrow keys, closes the window on Escape and opens the context
// menu on Space or Enter. The primary button alone drags out a selection that opens
// as a clip; any other press opens the context menu, the program's only menu.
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

class BBitmap;
class BitmapAccessor;
class BMenu;
class BMenuItem;
class BPopUpMenu;
class BScrollBar;
class MyWindow;

class BitmapView : public BView {
public:
    explicit BitmapView(BBitmap* bitmap);
    virtual ~BitmapView();

    virtual void AttachedToWindow();
    virtual void Draw(BRect updateRect);
    virtual void MouseDown(BPoint where);
    virtual void KeyDown(const char* bytes, int32 numBytes);
    virtual void FrameResized(float width, float height);

    void ChangeBitmap(BBitmap* bitmap);
    void StartArriving();
    void Arrived(BRect rect);
    void FinishArriving();
    BBitmap* Bitmap() const { return bitmap; }
    // nullptr until the context menu was first asked for.
    BPopUpMenu* ContextMenu() const { return menu; }

private:
    void TrackSelection(BPoint start);
    void OpenContextMenu(BPoint where);
    void BuildMenu();
    BMenu* BuildAddonMenu(const char* label, uint32 command, BitmapAccessor* accessor);
    void RefreshMarks();
    void ScrollWithKey(char key);
    void DropQueuedKeyDowns();
    void DrawNotArrived(BRect updateRect);

    BBitmap* bitmap;
    float bitmapWidth;
    float bitmapHeight;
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
