/*
 * Lets the user pick an output format for a stream, see which translator writes it and change that
 * translator's settings. The constructor fills the list from the roster and lays out the panel;
 * attaching to a window sets the message targets and selects the first row. A selection updates
 * the information lines and the settings view, while the Use button or an invoked row leads to
 * SendChoice, which hands translator and type to the invoker and notifies the window. Row i of the
 * list and entries[i] describe the same format, so both must change together.
 */
#include "OutputFormatWindow.h"

#include "Button.h"
#include "DataIO.h"
#include "Invoker.h"
#include "ListItem.h"
#include "ListView.h"
#include "MessageCodes.h"
#include "PanelLayout.h"
#include "ScrollView.h"
#include "TranslatorRoster.h"

using namespace panel_layout;

namespace {

const char* const kUnknownTranslator = "No information about this translator";
const float kScrollBarRoom = 14;
const float kListHeight = 108;
const float kButtonGap = 10;
const float kButtonTop = 7;

}  // namespace

OutputFormatView::OutputFormatView(BRect frame, BPositionIO* stream, BInvoker* selectInvoker, BTranslatorRoster* roster)
    : BView(frame, "background", B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_FULL_UPDATE_ON_RESIZE),
      selectInvoker(selectInvoker),
      roster(roster),
      invoked(false),
      list(nullptr),
      scrollView(nullptr),
      cancelButton(nullptr),
      useButton(nullptr),
      infoCaption(nullptr),
      infoLines(nullptr),
      settingsCaption(nullptr),
      settingsView(nullptr),
      window(nullptr),
      currentIndex(-1),
      translatorName(versionText),
      translatorInfo(versionText)
{
    const float rightEdge = Bounds().right;
    versionText[0] = '\0';
    SetViewColor(kPanelGrey);
    SetLowColor(kPanelGrey);

    CaptionView* listCaption = new CaptionView(BRect(8, 0, rightEdge - 8, 0), "list caption", "Output Formats");
    AddChild(listCaption);
    float captionBottom = listCaption->Frame().bottom;
    list = new BListView(BRect(10, captionBottom + 3, rightEdge - 10 - kScrollBarRoom, captionBottom + kListHeight),
                         "list", B_SINGLE_SELECTION_LIST, B_FOLLOW_LEFT | B_FOLLOW_TOP,
                         B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE);
    list->SetResizingMode(B_FOLLOW_ALL_SIDES);
    list->SetSelectionMessage(new BMessage(MSG_ITEM_SELECTED));
    list->SetInvocationMessage(new BMessage(MSG_SEND_SELECTION));
    FillList(stream);
    // The save reads the stream later from its start, whatever happened here.
    if (stream != nullptr)
        stream->Seek(0, SEEK_SET);
    scrollView = new BScrollView("scroll view", list, B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_WILL_DRAW, false, true,
                                 B_FANCY_BORDER);
    AddChild(scrollView);

    cancelButton = new BButton(BRect(0, 0, 0, 0), "cancel", "Cancel", new BMessage(B_QUIT_REQUESTED),
                               B_FOLLOW_RIGHT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
    cancelButton->ResizeToPreferred();
    AddChild(cancelButton);
    useButton = new BButton(BRect(0, 0, 0, 0), "use", "Use", new BMessage(MSG_INVOKE_SELECTION),
                            B_FOLLOW_RIGHT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
    useButton->MakeDefault(true);
    useButton->ResizeToPreferred();
    BRect scrollFrame = scrollView->Frame();
    useButton->MoveTo(scrollFrame.right - useButton->Frame().Width(), scrollFrame.bottom + kButtonTop);
    AddChild(useButton);
    BRect use = useButton->Frame();
    BRect cancel = cancelButton->Frame();
    // Cancel ends 10 pixels left of Use and is centred on it vertically: if Use is 30 high and
    // Cancel 24, Cancel's top lies 3 below that of Use.
    cancelButton->MoveBy((use.left - cancel.right) - kButtonGap,
                         (use.top - cancel.top) + (use.Height() - cancel.Height()) * 0.5f);

    infoCaption = new CaptionView(BRect(8, use.bottom + 1, rightEdge - 8, 0), "info caption", "Translator Information");
    AddChild(infoCaption);
    infoLines = new InfoLinesView(BRect(16, infoCaption->Frame().bottom + 1, rightEdge, 0), 3);
    AddChild(infoLines);
    // The view takes its final height while the buttons still follow the top. Only then are they
    // tied to the bottom; the other way round, this resize would move them.
    ResizeTo(rightEdge, infoLines->Frame().bottom + 8);
    MakeFollowBottom(true);
}

OutputFormatView::~OutputFormatView()
{
    // The list does not own its items.
    if (list != nullptr) {
        // Runs before the base class destroys the child views, so the list is still alive. Going
        // from the end keeps the remaining indexes unchanged.
        for (int32 i = list->CountItems() - 1; i >= 0; i--)
            delete list->RemoveItem(i);
    }
}

// Every format that a translator able to read the stream writes in the stream's own
// group, except the stream's format itself: for a bitmap stream, the bitmap formats.
void OutputFormatView::FillList(BPositionIO* stream)
{
    if (stream == nullptr || roster == nullptr)
        return;
    translator_info streamInfo;
    // A stream that no translator recognises leaves the list empty, and AttachedToWindow then
    // disables the Use button.
    if (roster->Identify(stream, nullptr, &streamInfo, 0, nullptr, 0) != B_OK)
        return;
    translator_info* translators = nullptr;
    int32 count = 0;
    if (roster->GetTranslators(stream, nullptr, &translators, &count, 0, nullptr, 0) != B_OK)
        return;
    entries.reserve(count > 0 ? count : 0);
    for (int32 i = 0; i < count; i++)
        AddFormatsOf(translators[i].translator, streamInfo);
    // The roster allocates this array for the caller, unlike the formats array in AddFormatsOf,
    // which is only read.
    delete[] translators;
}

void OutputFormatView::AddFormatsOf(translator_id translator, const translator_info& streamInfo)
{
    const translation_format* formats = nullptr;
    int32 count = 0;
    if (roster->GetOutputFormats(translator, &formats, &count) != B_OK || formats == nullptr)
        return;
    for (int32 i = 0; i < count; i++) {
        // For a bitmap stream, a translator that offers the stream's own type, PNG and a text
        // format adds one row, for PNG. Two translators that write the same type get a row each,
        // told apart by the stored translator id.
        if (formats[i].group != streamInfo.group || formats[i].type == streamInfo.type)
            continue;
        entries.push_back(FormatEntry{formats[i].type, translator});
        list->AddItem(new BStringItem(formats[i].name, 0, true));
    }
}

void OutputFormatView::AttachedToWindow()
{
    window = Window();
    window->Lock();
    SetPanelSizeLimits(window, this, scrollView, nullptr);
    // The targets can be set only now that the view belongs to a window, and must be set before
    // Select below, whose selection message brings up the first row's information. Cancel gets no
    // target here, so its quit request goes to the window.
    list->SetTarget(this);
    useButton->SetTarget(this);
    list->MakeFocus(true);
    if (list->CountItems() > 0)
        list->Select(0, false);
    else
        useButton->SetEnabled(false);
    window->Unlock();
    BView::AttachedToWindow();
}

void OutputFormatView::MessageReceived(BMessage* message)
{
    switch (message->what) {
        case MSG_ITEM_SELECTED:
            ItemSelected(message);
            break;
        case MSG_INVOKE_SELECTION:
            UseSelection();
            break;
        case MSG_SEND_SELECTION:
            SendChoice(message);
            break;
        default:
            BView::MessageReceived(message);
            break;
    }
}

bool OutputFormatView::IsValidIndex(int32 index) const
{
    // Checks both containers, since an accepted index is used to read entries and to select in the
    // list.
    return index >= 0 && index < list->CountItems() && index < (int32)entries.size();
}

// A selection without an item (a click below the last one) selects the item shown
// again, so that the list is never left without one.
void OutputFormatView::ItemSelected(BMessage* message)
{
    int32 index;
    if (message->FindInt32("index", &index) == B_OK && IsValidIndex(index)) {
        ShowInformation(index);
        return;
    }
    // This sends another selection message, now with a valid index, so the exchange ends in
    // ShowInformation.
    if (currentIndex >= 0)
        list->Select(currentIndex, false);
}

void OutputFormatView::ShowInformation(int32 index)
{
    // Must come first: AddConfigView takes the translator from currentIndex.
    currentIndex = index;
    const char* name = nullptr;
    const char* info = nullptr;
    int32 version = 0;
    if (roster->GetTranslatorInfo(entries[index].translator, &name, &info, &version) == B_OK) {
        translatorName = name != nullptr ? name : "";
        translatorInfo = info != nullptr ? info : "";
        FormatVersionText(versionText, sizeof(versionText), version);
    } else {
        translatorName = kUnknownTranslator;
        translatorInfo = nullptr;
        versionText[0] = '\0';
    }
    // The view keeps these pointers after the array is gone. The version text can be passed
    // because its buffer is a member; a null information text is drawn as an empty row.
    const char* texts[3] = {translatorName, translatorInfo, versionText};
    infoLines->SetInfoLines(texts);
    AddConfigView();
}

void OutputFormatView::UseSelection()
{
    // Invoking the list sends the same message, with the row's index, as a double-click on the row
    // does, so both ways end in SendChoice.
    if (list->CurrentSelection(0) >= 0)
        list->Invoke();
}

void OutputFormatView::SendChoice(BMessage* message)
{
    // Lets one choice through, however often the user clicks before the window reacts. An invalid
    // index below returns without setting the flag, so a later choice still counts.
    if (invoked)
        return;
    int32 index;
    if (message->FindInt32("index", &index) != B_OK || !IsValidIndex(index))
        return;
    if (selectInvoker != nullptr) {
        BMessage choice;
        // The fields are added to a copy, so the invoker's own message stays as it was. Without
        // such a message, the choice carries just the two fields.
        if (selectInvoker->Message() != nullptr)
            choice = *selectInvoker->Message();
        choice.AddInt32("translator", (int32)entries[index].translator);
        choice.AddInt32("type", (int32)entries[index].type);
        selectInvoker->Invoke(&choice);
    }
    invoked = true;
    Window()->PostMessage(MSG_SELECTION_SENT);
}

void OutputFormatView::AddConfigView()
{
    window->Lock();
    // The limits set for the previous settings view would otherwise restrict the window's size
    // while the views are exchanged; SetPanelSizeLimits sets new ones at the end.
    window->SetSizeLimits(0, 32767, 0, 32767);
    // The buttons follow the top during the exchange, so a change of the panel's height does not
    // shift them.
    MakeFollowBottom(false);
    ReplaceSettingsView(this, roster, entries[currentIndex].translator, "Translator Settings", infoLines,
                        &settingsCaption, &settingsView);
    if (settingsView != nullptr)
        RecursiveSetMode(settingsView);
    MakeFollowBottom(true);
    SetPanelSizeLimits(window, this, scrollView, settingsView);
    window->Unlock();
}

void OutputFormatView::MakeFollowBottom(bool follow)
{
    // Following the bottom, the buttons keep their distance from the lower edge when the user
    // resizes the window; following the top, they stay put while the panel changes below them.
    uint32 buttonMode = B_FOLLOW_RIGHT | (follow ? B_FOLLOW_BOTTOM : B_FOLLOW_TOP);
    scrollView->SetResizingMode(ScrollViewMode(follow));
    cancelButton->SetResizingMode(buttonMode);
    useButton->SetResizingMode(buttonMode);
    infoCaption->SetResizingMode(SectionMode(follow));
    infoLines->SetResizingMode(SectionMode(follow));
    // There is no settings caption yet when the constructor calls this.
    if (settingsCaption != nullptr)
        settingsCaption->SetResizingMode(SectionMode(follow));
}

void OutputFormatView::RecursiveSetMode(BView* view)
{
    // Replaces whatever modes the settings view and its descendants came with, so they keep their
    // size and their distance from the bottom. MakeFollowBottom does not cover the settings view.
    view->SetResizingMode(B_FOLLOW_LEFT | B_FOLLOW_BOTTOM);
    for (int32 i = 0; i < view->CountChildren(); i++)
        RecursiveSetMode(view->ChildAt(i));
}
