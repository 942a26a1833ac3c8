/*
 * Builds a modal window with an icon, wrapped text and one to three buttons, and reports which
 * button ended it. The constructor lays everything out through Build; both forms of Go then place
 * and show the window, one blocking until the answer, the other answering later through an
 * invoker. Button messages, shortcut keys and the close box all lead to Report, which answers a
 * single time. The answer reaches a blocked caller through a Waiter shared under its mutex,
 * because the alert may be gone before Go returns.
 */
#include "Alert.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <strings.h>

#include "Button.h"
#include "DisplayServer.h"
#include "Invoker.h"
#include "Message.h"
#include "Screen.h"
#include "TextLayout.h"
#include "View.h"
#include "WidgetLook.h"

namespace {

const uint32 kButtonPressed = '_ALB';
const float kUsualWidth = 380;  // the whole alert
const float kWideWidth = 480;   // for three buttons that need the room
const float kStripeWidth = 30;  // the darker band behind the icon
const float kIconSize = 32;
const float kIconLeft = 18;
const float kTextLeft = 66;
const float kMargin = 12;
const float kButtonGap = 10;
const float kUsualButtonWidth = 75;
const float kTabWidth = 36;
const bigtime_t kCallerUpdateInterval = 50000;

// The alert's background: the stripe, the icon and the laid out text.
class AlertView : public BView {
public:
    AlertView(BRect frame, alert_type type, kit::LaidOutText text)
        : BView(frame, "_alert_", B_FOLLOW_ALL_SIDES, B_WILL_DRAW), fType(type), fText(std::move(text))
    {
        SetViewColor(kit::look::Panel());
        SetLowColor(kit::look::Panel());
    }

    void Draw(BRect) override
    {
        if (fType != B_EMPTY_ALERT) {
            SetHighColor(tint_color(kit::look::Panel(), B_DARKEN_1_TINT));
            FillRect(BRect(0, 0, kStripeWidth - 1, Bounds().bottom));
            DrawIcon(BRect(kIconLeft, kMargin, kIconLeft + kIconSize - 1, kMargin + kIconSize - 1));
        }
        // This is the line height formula Build sized the window with; if the two differ, the last
        // lines can run into the buttons.
        font_height fh;
        GetFontHeight(&fh);
        float line = std::ceil(fh.ascent + fh.descent + fh.leading);
        SetHighColor(kit::look::Text());
        for (const kit::TextRun& run : fText.runs)
            DrawString(run.text.c_str(), BPoint(TextLeft() + run.x, kMargin + std::ceil(fh.ascent) + run.line * line));
    }

    float TextLeft() const { return fType == B_EMPTY_ALERT ? kMargin : kTextLeft; }

private:
    void DrawIcon(BRect box)
    {
        switch (fType) {
            case B_INFO_ALERT:
                DrawRoundIcon(box, make_color(40, 96, 200), 'i');
                break;
            case B_IDEA_ALERT:
                DrawIdea(box);
                break;
            case B_WARNING_ALERT:
                DrawWarning(box);
                break;
            case B_STOP_ALERT:
                DrawStop(box);
                break;
            default:
                break;
        }
    }

    // A white letter drawn with rectangles: 'i' (a dot over a bar) or '!' (a bar over a dot).
    void DrawMark(BRect box, char mark, rgb_color color)
    {
        // In a box whose top is 12 and bottom 43, the mark runs from 18 to 38. An 'i' gets its dot
        // at 18 to 22 and its bar from 26 down; any other mark gets a bar to 31 and a dot at 34 to
        // 38.
        float cx = std::floor((box.left + box.right) / 2);
        float top = box.top + std::floor(box.Height() * 0.2f);
        float bottom = box.bottom - std::floor(box.Height() * 0.18f);
        SetHighColor(color);
        if (mark == 'i') {
            FillRect(BRect(cx - 2, top, cx + 2, top + 4));
            FillRect(BRect(cx - 2, top + 8, cx + 2, bottom));
        } else {
            FillRect(BRect(cx - 2, top, cx + 2, bottom - 7));
            FillRect(BRect(cx - 2, bottom - 4, cx + 2, bottom));
        }
    }

    void DrawRoundIcon(BRect box, rgb_color fill, char mark)
    {
        SetHighColor(tint_color(fill, B_DARKEN_2_TINT));
        FillEllipse(box);
        SetHighColor(fill);
        FillEllipse(box.InsetByCopy(2, 2));
        DrawMark(box, mark, make_color(255, 255, 255));
    }

    void DrawIdea(BRect box)
    {
        BRect bulb(box.left + 4, box.top, box.right - 4, box.bottom - 8);
        SetHighColor(make_color(160, 120, 0));
        FillEllipse(bulb);
        SetHighColor(make_color(255, 220, 40));
        FillEllipse(bulb.InsetByCopy(2, 2));
        SetHighColor(make_color(120, 120, 120));
        FillRect(BRect(box.left + 11, box.bottom - 9, box.right - 11, box.bottom - 1));
        SetHighColor(make_color(200, 200, 200));
        StrokeLine(BPoint(box.left + 11, box.bottom - 6), BPoint(box.right - 11, box.bottom - 6));
        StrokeLine(BPoint(box.left + 11, box.bottom - 3), BPoint(box.right - 11, box.bottom - 3));
    }

    void DrawWarning(BRect box)
    {
        BPoint top((box.left + box.right) / 2, box.top);
        SetHighColor(make_color(120, 90, 0));
        FillTriangle(top, box.LeftBottom(), box.RightBottom());
        SetHighColor(make_color(255, 204, 0));
        FillTriangle(BPoint(top.x, top.y + 4), BPoint(box.left + 3, box.bottom - 2),
                     BPoint(box.right - 3, box.bottom - 2));
        DrawMark(BRect(box.left, box.top + 6, box.right, box.bottom), '!', make_color(0, 0, 0));
    }

    void DrawStop(BRect box)
    {
        // Width() is 31 for the 32 pixel icon, so cut is 9: straight sides of 13 and slanted ones
        // of about 12.7 make a nearly regular octagon.
        float cut = std::floor(box.Width() * 0.3f);
        BPoint corners[8] = {BPoint(box.left + cut, box.top),     BPoint(box.right - cut, box.top),
                             BPoint(box.right, box.top + cut),    BPoint(box.right, box.bottom - cut),
                             BPoint(box.right - cut, box.bottom), BPoint(box.left + cut, box.bottom),
                             BPoint(box.left, box.bottom - cut),  BPoint(box.left, box.top + cut)};
        SetHighColor(make_color(204, 0, 0));
        FillPolygon(corners, 8);
        SetHighColor(make_color(120, 0, 0));
        StrokePolygon(corners, 8);
        DrawMark(box, '!', make_color(255, 255, 255));
    }

    alert_type fType;
    kit::LaidOutText fText;
};

}  // namespace

// What a synchronous Go waits on; it outlives the alert, which quits by itself.
struct BAlert::Waiter {
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    int32 result = -1;
};

BAlert::BAlert(const char* title, const char* text, const char* button0, const char* button1, const char* button2,
               button_width width, alert_type type)
    : BAlert(title, text, button0, button1, button2, width, B_EVEN_SPACING, type)
{
}

// Null title or text becomes an empty string and a null button0 becomes "OK", so there is at least
// one button. The frame's height of 99 holds just until Build computes the real size.
BAlert::BAlert(const char* title, const char* text, const char* button0, const char* button1, const char* button2,
               button_width width, button_spacing spacing, alert_type type)
    : BWindow(BRect(0, 0, kUsualWidth - 1, 99), title ? title : "", B_MODAL_WINDOW,
              B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE),
      fText(text ? text : ""),
      fType(type),
      fInvoker(nullptr),
      fFinished(false)
{
    const char* labels[3] = {button0 ? button0 : "OK", button1, button2};
    Build(fText.c_str(), labels, width, spacing, type);
}

BAlert::~BAlert()
{
    // A caller still blocked in Go is released here with the result -1, or it would wait forever.
    // After Report has run there is nothing left to tell, and fInvoker is null by then.
    if (fWaiter && !fFinished) {
        std::lock_guard<std::mutex> lock(fWaiter->lock);
        fWaiter->finished = true;
        fWaiter->done.notify_all();
    }
    delete fInvoker;
}

// Works from the inside out: button sizes decide the window's width, the width decides how the
// text wraps, and the wrapped line count helps decide the height. Then come the window's place,
// the background view and the buttons.
void BAlert::Build(const char* text, const char* const labels[3], button_width width, button_spacing spacing,
                   alert_type type)
{
    // Stops at the first null label, so a button2 given without a button1 is ignored. A button's
    // index here is the "which" reported later, and fShortcuts grows in step so both lists share
    // that index.
    for (int32 i = 0; i < 3 && labels[i]; i++) {
        BMessage* message = new BMessage(kButtonPressed);
        message->AddInt32("which", i);
        fButtons.push_back(new BButton(BRect(0, 0, 0, 0), "_button_", labels[i], message));
        fShortcuts.push_back(0);
    }
    // The last button is the default. This has to precede the measuring below, since a default
    // button's preferred size includes its ring.
    fButtons.back()->MakeDefault(true);

    // Button sizes: the usual width, the widest one's, or each its own.
    std::vector<BPoint> sizes;
    float widest = 0;
    for (BButton* button : fButtons) {
        float w, h;
        button->GetPreferredSize(&w, &h);
        sizes.push_back(BPoint(w, h));
        widest = std::fmax(widest, w);
    }
    float buttonsWidth = 0;
    for (size_t i = 0; i < fButtons.size(); i++) {
        // The default button gets 6 more for its ring of 3 on either side, which makes its face as
        // wide as the others' 75.
        if (width == B_WIDTH_AS_USUAL)
            sizes[i].x = std::fmax(sizes[i].x, kUsualButtonWidth + (fButtons[i]->IsDefault() ? 6 : 0));
        else if (width == B_WIDTH_FROM_WIDEST)
            sizes[i].x = widest;
        buttonsWidth += sizes[i].x + 1 + kButtonGap;
    }
    // Three usual buttons fit in 380: 86 + 86 + 92 + 78 = 342. Three of width 100 need 333 + 78 =
    // 411, so the alert becomes 480 wide, and wider still if even that is too little.
    float total = kUsualWidth;
    if (buttonsWidth + kTextLeft + kMargin > total)
        total = std::fmax(kWideWidth, buttonsWidth + kTextLeft + kMargin);

    float textLeft = type == B_EMPTY_ALERT ? kMargin : kTextLeft;
    BFont font(be_plain_font);
    kit::LaidOutText laidOut = kit::LayoutText(font, text, total - textLeft - kMargin, kTabWidth);
    font_height fh;
    font.GetHeight(&fh);
    float line = std::ceil(fh.ascent + fh.descent + fh.leading);
    float textBottom = kMargin + laidOut.lineCount * line;
    float iconBottom = type == B_EMPTY_ALERT ? 0 : kMargin + kIconSize;
    // The buttons go below whichever reaches lower, text or icon. One line of height 15 ends at 27
    // and the icon at 44, so the buttons start at 56.
    float buttonTop = std::fmax(textBottom, iconBottom) + kMargin;
    float buttonHeight = 0;
    for (const BPoint& size : sizes)
        buttonHeight = std::fmax(buttonHeight, size.y);
    float height = buttonTop + buttonHeight + kMargin;

    // Frame units are one less than pixels, hence total - 1. The resize must come before AlertView
    // is made, because the view takes its frame from Bounds().
    ResizeTo(total - 1, height);
    BRect screen = BScreen().Frame();
    MoveTo(std::floor(screen.left + (screen.Width() - total) / 2), std::floor(screen.top + screen.Height() / 4));
    fOwnPosition = Frame().LeftTop();

    AlertView* view = new AlertView(Bounds(), type, std::move(laidOut));
    AddChild(view);
    float right = total - kMargin;
    // Buttons are placed from the right edge leftwards, so the last one sits in the corner.
    // B_OFFSET_SPACING sets the first apart at the text's left edge, unless it is the only one.
    for (int32 i = (int32)fButtons.size() - 1; i >= 0; i--) {
        BButton* button = fButtons[i];
        button->ResizeTo(sizes[i].x, sizes[i].y);
        float top = buttonTop + std::floor((buttonHeight - sizes[i].y) / 2);
        float left = right - sizes[i].x;
        if (spacing == B_OFFSET_SPACING && i == 0 && fButtons.size() > 1)
            left = textLeft;
        button->MoveTo(left, top);
        view->AddChild(button);
        right = left - kButtonGap;
    }
    fButtons.back()->MakeFocus(true);
}

void BAlert::SetShortcut(int32 index, char key)
{
    if (index >= 0 && index < (int32)fShortcuts.size())
        fShortcuts[index] = key;
}

char BAlert::Shortcut(int32 index) const
{
    return index >= 0 && index < (int32)fShortcuts.size() ? fShortcuts[index] : 0;
}

BButton* BAlert::ButtonAt(int32 index) const
{
    return index >= 0 && index < (int32)fButtons.size() ? fButtons[index] : nullptr;
}

int32 BAlert::CountButtons() const
{
    return (int32)fButtons.size();
}
const char* BAlert::Text() const
{
    return fText.c_str();
}
alert_type BAlert::Type() const
{
    return fType;
}

// The order is a rule: a button given Escape as its shortcut wins, then one labelled Cancel in any
// letter case, then the only button there is. With -1 neither Escape nor the close box ends the
// alert.
int32 BAlert::EscapeButton() const
{
    for (size_t i = 0; i < fShortcuts.size(); i++)
        if (fShortcuts[i] == B_ESCAPE)
            return (int32)i;
    for (size_t i = 0; i < fButtons.size(); i++)
        if (strcasecmp(fButtons[i]->Label(), "Cancel") == 0)
            return (int32)i;
    return fButtons.size() == 1 ? 0 : -1;
}

// --- showing and waiting ----------------------------------------------------------

int32 BAlert::Go()
{
    // Waiting on the alert's own thread would block the very thread that has to handle the button
    // press.
    if (Thread() >= 0 && Thread() == find_thread(nullptr))
        return B_ERROR;
    // The local reference keeps the Waiter alive after the alert is deleted; past ShowOverOwner
    // nothing of this object may be used.
    std::shared_ptr<Waiter> waiter(new Waiter());
    fWaiter = waiter;
    // A window that waits for the alert on its own thread keeps drawing meanwhile.
    BWindow* caller = dynamic_cast<BWindow*>(BLooper::LooperForThread(find_thread(nullptr)));
    ShowOverOwner();
    std::unique_lock<std::mutex> lock(waiter->lock);
    while (!waiter->finished) {
        waiter->done.wait_for(lock, std::chrono::microseconds(kCallerUpdateInterval));
        if (caller && !waiter->finished) {
            // The lock is dropped while the caller's window draws, or Report would block on it
            // until the drawing is done. Once it is retaken the loop tests finished again.
            lock.unlock();
            caller->UpdateIfNeeded();
            lock.lock();
        }
    }
    return waiter->result;
}

// Returns at once and takes ownership of invoker: Report deletes it after use, or the destructor
// does if no button was reported.
status_t BAlert::Go(BInvoker* invoker)
{
    fInvoker = invoker;
    ShowOverOwner();
    return B_OK;
}

// An alert belongs to the window it was asked for, else to the window whose thread
// shows it, else to the window the user worked in last; it opens centred over that
// window (a third of the way down), or on the screen when that one is not shown;
// an alert its caller has moved stays where it was put.
void BAlert::ShowOverOwner()
{
    kit::DisplayServer& server = kit::DisplayServer::Default();
    if (!ParentWindowSet()) {
        BWindow* caller = dynamic_cast<BWindow*>(BLooper::LooperForThread(find_thread(nullptr)));
        if (caller != nullptr && caller != this && !caller->IsHidden()) {
            SetParentWindow(caller);
        } else {
            int32 front = server.CallFrontWindow();
            if (front != 0 && front != ServerId())
                SetParentServerId(front);
        }
    }
    kit::WindowSnapshot owner;
    bool movedByCaller = Frame().LeftTop() != fOwnPosition;
    if (!movedByCaller && ParentServerId() != 0 && server.CallGetSnapshot(ParentServerId(), &owner) == B_OK
        && owner.visible) {
        BRect screen = BScreen().Frame();
        BRect frame = Frame();
        float x = std::floor(owner.frame.left + (owner.frame.Width() - frame.Width()) / 2);
        float y = std::floor(owner.frame.top + (owner.frame.Height() - frame.Height()) / 3);
        // The inner fmin keeps the right and bottom edges on the screen; the outer fmax comes
        // last, so an alert larger than the screen still shows its top left corner.
        x = std::fmax(screen.left, std::fmin(x, screen.right - frame.Width()));
        y = std::fmax(screen.top, std::fmin(y, screen.bottom - frame.Height()));
        MoveTo(x, y);
    }
    Show();
}

void BAlert::Finish(int32 index)
{
    if (Report(index))
        Quit();
}

// Tells whoever waits which button it was; false when that was done before.
bool BAlert::Report(int32 index)
{
    if (fFinished)
        return false;
    fFinished = true;
    if (fInvoker) {
        // The index is added to a copy, so the invoker's own message stays as it was; without one,
        // a bare message carries the index.
        BMessage copy(fInvoker->Message() ? *fInvoker->Message() : BMessage());
        copy.AddInt32("which", index);
        fInvoker->Invoke(&copy);
        delete fInvoker;
        fInvoker = nullptr;
    }
    if (fWaiter) {
        std::lock_guard<std::mutex> lock(fWaiter->lock);
        fWaiter->result = index;
        fWaiter->finished = true;
        fWaiter->done.notify_all();
    }
    return true;
}

void BAlert::MessageReceived(BMessage* message)
{
    if (message->what == kButtonPressed) {
        Finish(message->FindInt32("which"));
        return;
    }
    BWindow::MessageReceived(message);
}

void BAlert::DispatchMessage(BMessage* message, BHandler* handler)
{
    // Keys are looked at here, before the normal dispatch, so a shortcut wins over the focused
    // button's own Space or Enter. Matching is by first byte and exact letter case; with Command
    // held the key takes its normal way.
    if (message->what == B_KEY_DOWN && !(message->FindInt32("modifiers") & B_COMMAND_KEY)) {
        const char* bytes = message->FindString("bytes");
        if (bytes && bytes[0]) {
            for (size_t i = 0; i < fShortcuts.size(); i++) {
                if (fShortcuts[i] && fShortcuts[i] == bytes[0]) {
                    Finish((int32)i);
                    return;
                }
            }
            if (bytes[0] == B_ESCAPE && EscapeButton() >= 0) {
                Finish(EscapeButton());
                return;
            }
        }
    }
    BWindow::DispatchMessage(message, handler);
}

// The close box (or the application quitting) counts as Escape; an alert without
// an escape button waits for one of its buttons.
bool BAlert::QuitRequested()
{
    if (fFinished)
        return true;
    // Report rather than Finish, because returning true already lets the window quit.
    int32 escape = EscapeButton();
    return escape >= 0 && Report(escape);
}
