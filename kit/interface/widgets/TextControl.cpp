/*
 * Puts a label beside an editable one-line field. The editor object holds the text, caret and
 * selection, while this class turns keys, mouse positions and messages into calls on it and maps
 * byte offsets to pixels through TextStart, CaretX and OffsetAt. After a change to the text or
 * caret, KeepCaretVisible must run before the redraw, since drawing and hit testing both depend on
 * fScroll. User edits go through TextChangedByUser, which sends the modification message; the
 * control's own message follows on Enter, or on losing the focus after an edit.
 */
#include "TextControl.h"

#include <cmath>

#include "Clipboard.h"
#include "LineEditor.h"
#include "Message.h"
#include "OS.h"
#include "Region.h"
#include "Window.h"
#include "WidgetLook.h"

namespace {

const float kLabelGap = 8;      // between the label and the field
const float kFieldInset = 4;    // between the field's edge and its text
const float kFieldPadding = 8;  // above and below the text line, together
const float kMinimumField = 100;

}  // namespace

BTextControl::BTextControl(BRect frame, const char* name, const char* label, const char* text, BMessage* message,
                           uint32 resizingMode, uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags),
      fEditor(new kit::LineEditor()),
      fModificationMessage(nullptr),
      fDivider(0),
      fScroll(0),
      fLabelAlign(B_ALIGN_LEFT),
      fTextAlign(B_ALIGN_LEFT),
      fChangedSinceInvoke(false),
      fSelecting(false)
{
    // A null or empty label leaves the divider at 0, so the field fills the view; a label 42.3
    // wide gives 43 + 8 = 51.
    if (label && label[0])
        fDivider = std::ceil(StringWidth(label)) + kLabelGap;
    fEditor->SetText(text ? text : "");
    fEditor->Select(0, 0);
}

BTextControl::~BTextControl()
{
    delete fModificationMessage;
}

void BTextControl::AttachedToWindow()
{
    BControl::AttachedToWindow();
}

// --- the text -------------------------------------------------------------------

void BTextControl::SetText(const char* text)
{
    // Text set from code is not a user edit: it neither sends the modification message nor marks
    // the field as changed. The old scroll position belonged to the old text, so it starts again
    // from 0.
    fEditor->SetText(text ? text : "");
    fScroll = 0;
    KeepCaretVisible();
    Invalidate();
}

const char* BTextControl::Text() const
{
    return fEditor->Text().c_str();
}

void BTextControl::SetModificationMessage(BMessage* message)
{
    // The control owns this message and deletes it on replacement and in the destructor. Without
    // this test, setting the same pointer again would delete the message and then keep it.
    if (message == fModificationMessage)
        return;
    delete fModificationMessage;
    fModificationMessage = message;
}

BMessage* BTextControl::ModificationMessage() const
{
    return fModificationMessage;
}

void BTextControl::SetDivider(float xCoordinate)
{
    // At 0 Draw leaves the label out, even if there is one.
    fDivider = std::fmax(0, xCoordinate);
    Invalidate();
}

float BTextControl::Divider() const
{
    return fDivider;
}

void BTextControl::SetAlignment(alignment label, alignment text)
{
    fLabelAlign = label;
    fTextAlign = text;
    Invalidate();
}

void BTextControl::GetAlignment(alignment* label, alignment* text) const
{
    if (label)
        *label = fLabelAlign;
    if (text)
        *text = fTextAlign;
}

void BTextControl::GetSelection(int32* start, int32* end) const
{
    if (start)
        *start = fEditor->SelectionStart();
    if (end)
        *end = fEditor->SelectionEnd();
}

void BTextControl::Select(int32 start, int32 end)
{
    fEditor->Select(start, end);
    KeepCaretVisible();
    Invalidate();
}

void BTextControl::SelectAll()
{
    Select(0, (int32)fEditor->Text().size());
}

void BTextControl::SetEnabled(bool enabled)
{
    // A drag in progress ends here, as MouseMoved checks only fSelecting and would go on selecting
    // in a disabled field.
    if (!enabled)
        fSelecting = false;
    BControl::SetEnabled(enabled);
}

void BTextControl::GetPreferredSize(float* width, float* height)
{
    float text = std::ceil(StringWidth(Text())) + 2 * kFieldInset + 4;
    if (width)
        *width = fDivider + std::fmax(text, kMinimumField);
    if (height)
        *height = kit::look::LineHeight(this) + kFieldPadding;
}

// --- geometry -------------------------------------------------------------------

BRect BTextControl::TextFrame() const
{
    BRect bounds = Bounds();
    return BRect(bounds.left + fDivider, bounds.top, bounds.right, bounds.bottom);
}

float BTextControl::Baseline() const
{
    return kit::look::CenteredBaseline(this, TextFrame());
}

// Alignment counts only while the text fits; a longer text starts at the left and is moved by
// fScroll. In a field from 0 to 99 the room is 92, so a right-aligned text 30 wide starts at 4 +
// 62 = 66.
float BTextControl::TextStart() const
{
    BRect field = TextFrame();
    float start = field.left + kFieldInset;
    float room = field.Width() + 1 - 2 * kFieldInset;
    float width = StringWidth(Text());
    if (fTextAlign == B_ALIGN_RIGHT && width < room)
        start += room - width;
    else if (fTextAlign == B_ALIGN_CENTER && width < room)
        start += std::floor((room - width) / 2);
    return start - fScroll;
}

float BTextControl::CaretX(int32 offset) const
{
    return TextStart() + StringWidth(Text(), offset);
}

// Finds the character boundary nearest to x by measuring the caret position at each one. With
// carets at 4, 10 and 17, x = 13 picks the second; on a tie the earlier boundary stays, because
// the comparison is strict.
int32 BTextControl::OffsetAt(float x) const
{
    const std::string& text = fEditor->Text();
    int32 best = 0;
    float bestDistance = std::fabs(x - CaretX(0));
    for (int32 offset = fEditor->NextBoundary(0); offset <= (int32)text.size();) {
        float distance = std::fabs(x - CaretX(offset));
        if (distance < bestDistance) {
            best = offset;
            bestDistance = distance;
        }
        int32 next = fEditor->NextBoundary(offset);
        // The loop condition admits the end of the text as a candidate, so a boundary that no
        // longer advances is what ends the walk there.
        if (next == offset)
            break;
        offset = next;
    }
    return best;
}

// Scrolls just far enough to bring the caret back between the insets. In a field from 0 to 99
// these are 4 and 95: at the end of a left-aligned text 116 wide the caret is at 120, so fScroll
// grows by 25 and the caret lands on 95.
void BTextControl::KeepCaretVisible()
{
    BRect field = TextFrame();
    float left = field.left + kFieldInset;
    float right = field.right - kFieldInset;
    float x = CaretX(fEditor->Caret());
    if (x > right)
        fScroll += x - right;
    else if (x < left)
        fScroll -= left - x;
    float width = StringWidth(Text());
    // The limit takes back scroll that a shortened text no longer needs, so no gap stays open at
    // the right, and a text that fits goes back to 0.
    fScroll = std::fmax(0, std::fmin(fScroll, std::fmax(0, width - (right - left))));
}

// --- drawing --------------------------------------------------------------------

void BTextControl::Draw(BRect)
{
    BRect bounds = Bounds();
    float baseline = Baseline();
    bool enabled = IsEnabled();
    if (Label() && fDivider > 0) {
        float width = StringWidth(Label());
        float x = bounds.left;
        if (fLabelAlign == B_ALIGN_RIGHT)
            x = bounds.left + fDivider - kLabelGap - width;
        else if (fLabelAlign == B_ALIGN_CENTER)
            x = bounds.left + std::floor((fDivider - kLabelGap - width) / 2);
        SetHighColor(enabled ? kit::look::Text() : kit::look::DisabledText());
        DrawString(Label(), BPoint(x, baseline));
    }
    BRect field = TextFrame();
    kit::look::DrawSunkenField(this, field, kit::look::FieldBackground(), enabled, IsFocus());
    // Two pixels are the sunken field's bevel and outline; clipping inside them keeps a scrolled
    // text off the frame and the label. The clipping must be lifted again at the end, or later
    // drawing in this view would be cut to the field.
    BRegion inside(field.InsetByCopy(2, 2));
    ConstrainClippingRegion(&inside);
    font_height fh;
    GetFontHeight(&fh);
    float top = baseline - std::ceil(fh.ascent);
    float bottom = baseline + std::ceil(fh.descent) - 1;
    // The highlight goes under the text, so it is filled first. Without the focus neither the
    // selection nor the caret shows, and a selection replaces the caret.
    if (fEditor->HasSelection() && IsFocus()) {
        SetHighColor(kit::look::Selection());
        FillRect(BRect(CaretX(fEditor->SelectionStart()), top, CaretX(fEditor->SelectionEnd()) - 1, bottom));
    }
    SetHighColor(enabled ? kit::look::Text() : kit::look::DisabledText());
    DrawString(Text(), BPoint(TextStart(), baseline));
    if (IsFocus() && !fEditor->HasSelection()) {
        float x = std::floor(CaretX(fEditor->Caret()));
        SetHighColor(kit::look::Text());
        StrokeLine(BPoint(x, top), BPoint(x, bottom));
    }
    ConstrainClippingRegion(nullptr);
}

// --- input ------------------------------------------------------------------------

// The window tells the field that it lost the focus with MakeFocus(false), once the
// focus has moved on.
void BTextControl::MakeFocus(bool focus)
{
    BControl::MakeFocus(focus);
    // Enter clears the flag too, so leaving the field afterwards does not send the same edit
    // twice. It is cleared before Invoke so that a focus change set off by the message cannot send
    // it again.
    if (!focus && fChangedSinceInvoke) {
        fChangedSinceInvoke = false;
        Invoke();
    }
}

void BTextControl::MouseDown(BPoint where)
{
    if (!IsEnabled())
        return;
    if (!IsFocus())
        MakeFocus(true);
    BMessage* message = Window() ? Window()->CurrentMessage() : nullptr;
    int32 clicks = message ? message->FindInt32("clicks") : 1;
    uint32 held = message ? (uint32)message->FindInt32("modifiers") : 0;
    // A double click selects everything and starts no drag, so a small movement afterwards cannot
    // shrink the selection.
    if (clicks >= 2) {
        fEditor->SelectAll();
    } else {
        fEditor->MoveCaret(OffsetAt(where.x), (held & B_SHIFT_KEY) != 0);
        fSelecting = true;
    }
    KeepCaretVisible();
    Invalidate();
}

void BTextControl::MouseMoved(BPoint where, uint32, const BMessage*)
{
    if (!fSelecting)
        return;
    int32 offset = OffsetAt(where.x);
    if (offset == fEditor->Caret())
        return;
    fEditor->MoveCaret(offset, true);
    KeepCaretVisible();
    Invalidate();
}

void BTextControl::MouseUp(BPoint)
{
    fSelecting = false;
}

void BTextControl::KeyDown(const char* bytes, int32 numBytes)
{
    if (numBytes <= 0 || !IsEnabled()) {
        BControl::KeyDown(bytes, numBytes);
        return;
    }
    BMessage* message = Window() ? Window()->CurrentMessage() : nullptr;
    uint32 held = message ? (uint32)message->FindInt32("modifiers") : 0;
    // The order matters: command shortcuts first, then caret and delete keys, then Enter and the
    // keys left to BControl. Only what remains is inserted as text.
    if ((held & B_COMMAND_KEY) && HandleCommandKey(bytes))
        return;
    if (HandleEditingKey(bytes, (held & B_SHIFT_KEY) != 0))
        return;
    switch (bytes[0]) {
        case B_ENTER:
            fChangedSinceInvoke = false;
            Invoke();
            return;
        case B_TAB:
        case B_ESCAPE:
        case B_UP_ARROW:
        case B_DOWN_ARROW:
        case B_PAGE_UP:
        case B_PAGE_DOWN:
            BControl::KeyDown(bytes, numBytes);
            return;
    }
    // The cast keeps UTF-8 text out of this branch: "é" begins with 0xC3, which is negative as a
    // signed char and would pass for a control code. Command keys that are no shortcut also go to
    // BControl instead of being typed.
    if ((unsigned char)bytes[0] < 0x20 || (held & B_COMMAND_KEY)) {
        BControl::KeyDown(bytes, numBytes);
        return;
    }
    if (fEditor->Insert(std::string(bytes, numBytes)))
        TextChangedByUser();
}

// Arrows, Home, End, Backspace and Delete; false for any other key.
bool BTextControl::HandleEditingKey(const char* bytes, bool shift)
{
    bool changed = false;
    switch (bytes[0]) {
        case B_LEFT_ARROW:
            fEditor->Left(shift);
            break;
        case B_RIGHT_ARROW:
            fEditor->Right(shift);
            break;
        case B_HOME:
            fEditor->Home(shift);
            break;
        case B_END:
            fEditor->End(shift);
            break;
        case B_BACKSPACE:
            changed = fEditor->Backspace();
            break;
        case B_DELETE:
            changed = fEditor->Delete();
            break;
        default:
            return false;
    }
    if (changed)
        TextChangedByUser();
    KeepCaretVisible();
    Invalidate();
    return true;
}

bool BTextControl::HandleCommandKey(const char* bytes)
{
    // Setting bit 0x20 folds capitals to small letters, so the shortcuts also work with Shift or
    // Caps Lock.
    switch (bytes[0] | 0x20) {
        case 'a':
            SelectAll();
            return true;
        case 'c':
            CopySelection();
            return true;
        case 'x':
            CopySelection();
            if (fEditor->DeleteSelection())
                TextChangedByUser();
            return true;
        case 'v':
            PasteClipboard();
            return true;
    }
    return false;
}

void BTextControl::CopySelection()
{
    // With nothing selected the clipboard keeps its contents.
    if (fEditor->HasSelection())
        kit::SetClipboardText(fEditor->SelectedText());
}

void BTextControl::PasteClipboard()
{
    if (fEditor->Insert(kit::ClipboardText()))
        TextChangedByUser();
}

// The modification message goes out last, when the text, scroll position and changed flag already
// agree.
void BTextControl::TextChangedByUser()
{
    fChangedSinceInvoke = true;
    KeepCaretVisible();
    Invalidate();
    if (fModificationMessage)
        Invoke(fModificationMessage);
}

void BTextControl::MessageReceived(BMessage* message)
{
    switch (message->what) {
        case B_SELECT_ALL:
            SelectAll();
            return;
        case B_COPY:
            CopySelection();
            return;
        case B_CUT:
            CopySelection();
            if (fEditor->DeleteSelection())
                TextChangedByUser();
            return;
        case B_PASTE:
            PasteClipboard();
            return;
    }
    BControl::MessageReceived(message);
}
