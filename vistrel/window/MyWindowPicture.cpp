// The image window's computing operations: building the view and fitting the window
// to the picture and the screen, Picture Information, bits per pixel, clips and the
// dithered copy for an 8-bit screen.
#include "MyWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "Alert.h"
#include "Bitmap.h"
#include "BitmapView.h"
#include "Dither.h"
#include "File.h"
#include "MyApplication.h"
#include "NodePath.h"
#include "PictureFacts.h"
#include "Screen.h"
#include "ScrollBar.h"
#include "ScrollView.h"

namespace {

// The smallest a window may be made, unless the picture itself is smaller.
const float kMinimumWidth = 100;
const float kMinimumHeight = 65;
// How far inside the usable screen's right and bottom edges a window that does not fit ends.
const float kScreenMargin = 7;

struct ColorSpaceDepth {
    color_space space;
    int32 bitsPerPixel;
};

// The 15-bit spaces report 15 although their pixels take 16 bits in memory.
const ColorSpaceDepth kDepths[] = {
    {B_GRAY1, 1},       {B_GRAY8, 8},      {B_CMAP8, 8},      {B_RGB24, 24},     {B_RGB24_BIG, 24},
    {B_RGB16, 16},      {B_RGB16_BIG, 16}, {B_RGB32, 32},     {B_RGB32_BIG, 32}, {B_RGBA32, 32},
    {B_RGBA32_BIG, 32}, {B_RGB15, 15},     {B_RGB15_BIG, 15}, {B_RGBA15, 15},    {B_RGBA15_BIG, 15},
};

// The clip rectangle on whole pixels inside `bounds`; false when nothing is left.
bool CutToBounds(BRect* rect, BRect bounds)
{
    if (!std::isfinite(rect->left) || !std::isfinite(rect->top) || !std::isfinite(rect->right)
        || !std::isfinite(rect->bottom))
        return false;
    BRect cut(std::floor(rect->left), std::floor(rect->top), std::floor(rect->right), std::floor(rect->bottom));
    cut = cut & bounds;
    if (!(cut.right >= cut.left && cut.bottom >= cut.top))
        return false;
    *rect = cut;
    return true;
}

}  // namespace

BBitmap* MyWindow::RealBitmap() const
{
    return orgBitmap != nullptr ? orgBitmap : ditheredBitmap;
}

int32 MyWindow::GetBitsPerPixel(color_space space)
{
    for (const ColorSpaceDepth& depth : kDepths) {
        if (depth.space == space)
            return depth.bitsPerPixel;
    }
    return 0;
}

void MyWindow::CreateBitmapView(BBitmap* bitmap)
{
    MoveToCascade();
    bitmapView = new BitmapView(bitmap);
    BScrollView* scrollView = new BScrollView("", bitmapView, B_FOLLOW_ALL_SIDES, B_WILL_DRAW, true, true, B_NO_BORDER);
    // The window is exactly the scroll view: the whole picture and its bars.
    BRect bounds = scrollView->Bounds();
    float width = bounds.Width();
    float height = bounds.Height();
    SetSizeLimits(std::min(kMinimumWidth, width), width, std::min(kMinimumHeight, height), height);
    ResizeTo(width, height);
    scrollView->ScrollBar(B_HORIZONTAL)->SetRange(0, 0);
    scrollView->ScrollBar(B_VERTICAL)->SetRange(0, 0);
    AddChild(scrollView);
    Lock();
    ResizeToFit();
    MyApplication* app = MyApplication::Instance();
    if (app != nullptr && app->fitLargePictures)
        FitOnOpening();
    Unlock();
    // Last: once shown, the window may be closed by its user at once, and a window
    // made for a clip is built on another window's thread.
    Show();
}

// The zoomed picture and its bars, as a window frame.
static BRect ZoomedWindowFrame(const ZoomMapping& mapping)
{
    BRect picture(0, 0, float(mapping.ZoomedWidth() - 1), float(mapping.ZoomedHeight() - 1));
    return BScrollView::FrameFor(picture, true, true, B_NO_BORDER);
}

void MyWindow::ZoomChanged()
{
    if (!fittingOnOpening)
        openedFitted = false;
    UpdateSizeLimits();
}

void MyWindow::UpdateSizeLimits()
{
    if (bitmapView == nullptr || IsFullScreen())
        return;
    BRect zoomed = ZoomedWindowFrame(bitmapView->Mapping());
    BRect frame = Frame();
    SetSizeLimits(std::min({kMinimumWidth, zoomed.Width(), frame.Width()}), std::max(zoomed.Width(), frame.Width()),
                  std::min({kMinimumHeight, zoomed.Height(), frame.Height()}),
                  std::max(zoomed.Height(), frame.Height()));
}

// The picture that replaced the one shown opens as in a new window, where the
// window is: at 100 % and fitted when it is larger (if so chosen), unless the user
// had picked a zoom, which it keeps. Full screen stays fitted to the screen.
void MyWindow::RefitToNewPicture()
{
    bitmapView->ScrollTo(BPoint(0, 0));
    if (IsFullScreen()) {
        BRect screen = BScreen(this).Frame();
        bitmapView->SetZoom(bitmapView->FitIndex(screen.Width() + 1, screen.Height() + 1));
        return;
    }
    bool userZoom = !openedFitted && bitmapView->ZoomIndex() != zoom::OneToOneIndex();
    fittingOnOpening = true;
    if (!userZoom)
        bitmapView->SetZoom(zoom::OneToOneIndex());
    fittingOnOpening = false;
    openedFitted = false;
    BRect zoomed = ZoomedWindowFrame(bitmapView->Mapping());
    SetSizeLimits(std::min(kMinimumWidth, zoomed.Width()), zoomed.Width(), std::min(kMinimumHeight, zoomed.Height()),
                  zoomed.Height());
    ResizeTo(zoomed.Width(), zoomed.Height());
    ResizeToFit();
    MyApplication* app = MyApplication::Instance();
    if (!userZoom && app != nullptr && app->fitLargePictures)
        FitOnOpening();
    UpdateSizeLimits();
    bitmapView->FrameResized(bitmapView->Bounds().Width(), bitmapView->Bounds().Height());
}

// A picture larger than its window opens fitted to it, in a window just as large as
// the fitted picture and its bars.
void MyWindow::FitOnOpening()
{
    int32 index = bitmapView->FitIndex();
    if (index >= bitmapView->ZoomIndex())
        return;
    fittingOnOpening = true;
    bitmapView->SetZoom(index);
    fittingOnOpening = false;
    openedFitted = true;
    BRect zoomed = ZoomedWindowFrame(bitmapView->Mapping());
    SetSizeLimits(std::min(kMinimumWidth, zoomed.Width()), zoomed.Width(), std::min(kMinimumHeight, zoomed.Height()),
                  zoomed.Height());
    ResizeTo(zoomed.Width(), zoomed.Height());
    bitmapView->FrameResized(bitmapView->Bounds().Width(), bitmapView->Bounds().Height());
}

// Full screen shows the picture alone on black, fitted when larger than the
// screen; leaving it brings back the zoom and the scroll position of before.
void MyWindow::ToggleFullScreen()
{
    if (bitmapView == nullptr)
        return;
    bool fullScreen = !IsFullScreen();
    if (fullScreen) {
        zoomBeforeFullScreen = bitmapView->ZoomIndex();
        scrollBeforeFullScreen = bitmapView->Bounds().LeftTop();
        PlaceViewForFullScreen(true);
        SetFullScreen(true);
        BRect screen = BScreen(this).Frame();
        bitmapView->SetZoom(bitmapView->FitIndex(screen.Width() + 1, screen.Height() + 1));
        return;
    }
    SetFullScreen(false);
    PlaceViewForFullScreen(false);
    bitmapView->SetZoom(zoomBeforeFullScreen);
    bitmapView->ScrollTo(scrollBeforeFullScreen);
    bitmapView->FrameResized(bitmapView->Bounds().Width(), bitmapView->Bounds().Height());
    UpdateSizeLimits();
}

// In full screen the view covers the whole scroll view and the bars hide.
void MyWindow::PlaceViewForFullScreen(bool fullScreen)
{
    BScrollView* scrollView = dynamic_cast<BScrollView*>(bitmapView->Parent());
    if (scrollView == nullptr)
        return;
    BRect inside = scrollView->Bounds();
    BRect view = fullScreen ? inside : BScrollView::FrameFor(BRect(), true, true, B_NO_BORDER);
    float width = fullScreen ? inside.Width() : inside.Width() - view.Width();
    float height = fullScreen ? inside.Height() : inside.Height() - view.Height();
    bitmapView->MoveTo(0, 0);
    bitmapView->ResizeTo(width, height);
    for (orientation direction : {B_HORIZONTAL, B_VERTICAL}) {
        BScrollBar* bar = scrollView->ScrollBar(direction);
        if (fullScreen)
            bar->Hide();
        else
            bar->Show();
    }
    bitmapView->SetFullScreen(fullScreen);
}

// The whole window, the window manager's frame included, is kept inside the part of
// the screen that windows may cover; one that runs past its right or bottom edge is
// cut to end kScreenMargin inside it. Without a frame or panels this is the screen.
void MyWindow::ResizeToFit()
{
    if (IsFullScreen())
        return;
    BRect usable = BScreen().UsableFrame();
    BRect frame = Frame();
    BRect decorated = DecoratorFrame();
    float dx = std::max(0.0f, usable.left - decorated.left);
    float dy = std::max(0.0f, usable.top - decorated.top);
    if (dx > 0 || dy > 0) {
        MoveBy(dx, dy);
        frame.OffsetBy(dx, dy);
        decorated.OffsetBy(dx, dy);
    }
    float width = frame.Width();
    float height = frame.Height();
    if (decorated.right > usable.right)
        width = usable.right - kScreenMargin - (decorated.right - frame.right) - frame.left;
    if (decorated.bottom > usable.bottom)
        height = usable.bottom - kScreenMargin - (decorated.bottom - frame.bottom) - frame.top;
    ResizeTo(width, height);
    // The bars are set for the visible part at once, without waiting for the frame
    // event (which does not come when the window kept its size).
    if (bitmapView != nullptr)
        bitmapView->FrameResized(bitmapView->Bounds().Width(), bitmapView->Bounds().Height());
}

void MyWindow::ShowInfo()
{
    BBitmap* picture = RealBitmap();
    if (picture == nullptr)
        return;
    BRect bounds = picture->Bounds();
    int width = int(bounds.right - bounds.left + 1);
    int height = int(bounds.bottom - bounds.top + 1);
    char text[512];
    snprintf(text, sizeof(text), "Picture Information\n\nName:\t%s\nFormat:\t%s\nSize:\t\t%d x %d\nDepth:\t%d-bit",
             pictureName, formatName, width, height, int(GetBitsPerPixel(picture->ColorSpace())));
    std::string info = text;
    std::string path;
    if (pictureFile != nullptr && get_node_path(pictureFile, &path) == B_OK)
        info += PictureFacts::Lines(path.c_str(), frameFacts.count > 1 ? &frameFacts : nullptr);
    BAlert* alert = new BAlert("", info.c_str(), "OK", nullptr, nullptr, B_WIDTH_AS_USUAL, B_INFO_ALERT);
    alert->Go(nullptr);
}

void MyWindow::TakeBitmapClip(BRect rect)
{
    BBitmap* source = RealBitmap();
    if (source == nullptr)
        return;
    int32 bitsPerPixel = GetBitsPerPixel(source->ColorSpace());
    if (bitsPerPixel == 0)
        return;
    if (bitsPerPixel == 15)
        bitsPerPixel = 16;
    // Whatever the rectangle, nothing is read outside the picture.
    if (!CutToBounds(&rect, source->Bounds()))
        return;

    BRect destBounds = rect.OffsetToCopy(0, 0);
    BBitmap* clip = new BBitmap(destBounds, source->ColorSpace(), false, false);
    if (clip->InitCheck() != B_OK) {
        delete clip;
        return;
    }
    double bytesPerPixel = bitsPerPixel * 0.125;
    size_t length = size_t((rect.right - rect.left + 1) * bytesPerPixel);
    size_t firstByte = size_t(bytesPerPixel * rect.left);
    const uint8* sourceBits = static_cast<const uint8*>(source->Bits());
    uint8* clipBits = static_cast<uint8*>(clip->Bits());
    for (float y = 0; y <= destBounds.bottom; y++) {
        memcpy(clipBits + size_t(y * clip->BytesPerRow()),
               sourceBits + firstByte + size_t((y + rect.top) * source->BytesPerRow()), length);
    }
    new MyWindow(clip, "Clip");
}

void MyWindow::CreateDitheredBitmap()
{
    if (orgBitmap == nullptr || orgBitmap->ColorSpace() != B_RGB32)
        return;
    if (ditheredBitmap != nullptr && ditheredBitmap->ColorSpace() != B_CMAP8)
        return;
    if (ditheredBitmap == nullptr) {
        BBitmap* dithered = new BBitmap(orgBitmap->Bounds(), B_CMAP8, false, false);
        if (dithered->InitCheck() != B_OK) {
            delete dithered;
            return;
        }
        ditheredBitmap = dithered;
    }
    DitherBitmap(orgBitmap, ditheredBitmap);
}
