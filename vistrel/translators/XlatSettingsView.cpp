/*
 * Lists the installed translators and shows the selected one's description, version and settings.
 * Attaching the view selects the first item; the list's selection message then leads through
 * ItemSelected and ShowInformation to AddConfigView, which swaps the settings view and refits the
 * window. currentIndex ties these steps together: it indexes both the list and translatorIds, and
 * stays -1 until a first valid selection. The sections follow the window's bottom except while
 * AddConfigView resizes the window itself.
 */
#include "XlatSettingsWindow.h"

#include <cstdio>

#include "ListItem.h"
#include "ListView.h"
#include "MessageCodes.h"
#include "OutputFormatWindow.h"
#include "PanelLayout.h"
#include "ScrollView.h"
#include "TranslatorRoster.h"

using namespace panel_layout;

namespace {

const char* const kNoInformation = "No information about this translator";
const float kScrollBarRoom = 14;
const float kListHeight = 108;

}  // namespace

XlatSettingsView::XlatSettingsView(BRect frame, BTranslatorRoster* roster)
    : BView(frame, "background", B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_FULL_UPDATE_ON_RESIZE),
      roster(roster),
      list(nullptr),
      scrollView(nullptr),
      infoCaption(nullptr),
      infoLines(nullptr),
      settingsCaption(nullptr),
      settingsView(nullptr),
      translatorIds(nullptr),
      translatorCount(0),
      window(nullptr),
      currentIndex(-1),
      translatorName(versionText),
      translatorInfo(versionText)
{
    const float rightEdge = Bounds().right;
    // translatorName and translatorInfo start out pointing at this buffer, so it must hold a
    // terminated string from the beginning.
    versionText[0] = '\0';
    SetViewColor(kPanelGrey);
    SetLowColor(kPanelGrey);

    CaptionView* listCaption = new CaptionView(BRect(8, 0, rightEdge - 8, 0), "list caption", "Translators");
    AddChild(listCaption);
    float captionBottom = listCaption->Frame().bottom;
    // The list stops 14 pixels short of the right inset, which leaves room for the vertical scroll
    // bar that BScrollView puts beside it.
    list = new BListView(BRect(10, captionBottom + 3, rightEdge - 10 - kScrollBarRoom, captionBottom + kListHeight),
                         "list", B_SINGLE_SELECTION_LIST, B_FOLLOW_LEFT | B_FOLLOW_TOP,
                         B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE);
    list->SetResizingMode(B_FOLLOW_ALL_SIDES);
    list->SetSelectionMessage(new BMessage(MSG_ITEM_SELECTED));
    FillList();
    scrollView = new BScrollView("scroll view", list, B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_WILL_DRAW, false, true,
                                 B_FANCY_BORDER);
    AddChild(scrollView);

    infoCaption =
        new CaptionView(BRect(8, scrollView->Frame().bottom + 1, rightEdge - 8, 0), "info caption", "Information");
    AddChild(infoCaption);
    infoLines = new InfoLinesView(BRect(16, infoCaption->Frame().bottom + 1, rightEdge, 0), 2);
    AddChild(infoLines);
    // The view shrinks or grows to end 8 pixels below the information lines. Following the bottom
    // is switched on only afterwards; earlier, this resize would stretch the list and shift the
    // sections.
    ResizeTo(rightEdge, infoLines->Frame().bottom + 8);
    MakeFollowBottom(true);
}

XlatSettingsView::~XlatSettingsView()
{
    // The list does not own its items.
    if (list != nullptr) {
        // Going from the last item down keeps the remaining indexes valid while items are removed.
        for (int32 i = list->CountItems() - 1; i >= 0; i--)
            delete list->RemoveItem(i);
    }
    delete[] translatorIds;
}

void XlatSettingsView::FillList()
{
    // On failure the pair is reset to nullptr and 0, so the destructor's delete[] does nothing and
    // IsValidIndex rejects every index.
    if (roster == nullptr || roster->GetAllTranslators(&translatorIds, &translatorCount) != B_OK) {
        translatorIds = nullptr;
        translatorCount = 0;
        return;
    }
    for (int32 i = 0; i < translatorCount; i++) {
        const char* name = nullptr;
        const char* info = nullptr;
        int32 version = 0;
        char fallback[40];
        // A translator without a usable name still gets an item, because item i must keep matching
        // translatorIds[i].
        if (roster->GetTranslatorInfo(translatorIds[i], &name, &info, &version) != B_OK || name == nullptr) {
            snprintf(fallback, sizeof(fallback), "Translator %lu", (unsigned long)translatorIds[i]);
            name = fallback;
        }
        list->AddItem(new BStringItem(name, 0, true));
    }
}

void XlatSettingsView::AttachedToWindow()
{
    window = Window();
    window->Lock();
    SetPanelSizeLimits(window, this, scrollView, nullptr);
    // The target has to be set before the selection below, whose message is what fills the
    // information lines and the settings section.
    list->SetTarget(this);
    list->MakeFocus(true);
    if (list->CountItems() > 0)
        list->Select(0, false);
    window->Unlock();
    BView::AttachedToWindow();
}

void XlatSettingsView::MessageReceived(BMessage* message)
{
    if (message->what == MSG_ITEM_SELECTED)
        ItemSelected(message);
    else
        BView::MessageReceived(message);
}

bool XlatSettingsView::IsValidIndex(int32 index) const
{
    return index >= 0 && index < list->CountItems() && index < translatorCount;
}

// A selection without an item (a click below the last one) selects the item shown
// again, so that the list is never left without one.
void XlatSettingsView::ItemSelected(BMessage* message)
{
    int32 index;
    if (message->FindInt32("index", &index) == B_OK && IsValidIndex(index)) {
        ShowInformation(index);
        return;
    }
    if (currentIndex >= 0)
        list->Select(currentIndex, false);
}

// The name is in the list already: the lines show the description and the version.
void XlatSettingsView::ShowInformation(int32 index)
{
    currentIndex = index;
    const char* name = nullptr;
    const char* info = nullptr;
    int32 version = 0;
    // The roster is not checked here: a valid index implies that FillList got ids from it.
    if (roster->GetTranslatorInfo(translatorIds[index], &name, &info, &version) == B_OK) {
        translatorName = name != nullptr ? name : "";
        translatorInfo = info != nullptr ? info : "";
        FormatVersionText(versionText, sizeof(versionText), version);
    } else {
        translatorName = "";
        translatorInfo = kNoInformation;
        versionText[0] = '\0';
    }
    // The array is local, but the texts it points to outlive this call: versionText is a member,
    // and InfoLinesView draws from it later.
    const char* texts[2] = {translatorInfo, versionText};
    infoLines->SetInfoLines(texts);
    AddConfigView();
}

void XlatSettingsView::AddConfigView()
{
    window->Lock();
    // The limits of the previous translator are lifted first, or its minimum height could stop the
    // window from shrinking to a smaller settings view.
    window->SetSizeLimits(0, 32767, 0, 32767);
    // With everything held at the top, the resizes inside ReplaceSettingsView change the room
    // below the sections and leave the list's height alone.
    MakeFollowBottom(false);
    ReplaceSettingsView(this, roster, translatorIds[currentIndex], "Settings", infoLines, &settingsCaption,
                        &settingsView);
    if (settingsView != nullptr)
        RecursiveSetMode(settingsView);
    // This comes after the replacement so that a caption made there gets the bottom mode too. The
    // limits follow last, since they are computed from the final sizes.
    MakeFollowBottom(true);
    SetPanelSizeLimits(window, this, scrollView, settingsView);
    window->Unlock();
}

void XlatSettingsView::MakeFollowBottom(bool follow)
{
    scrollView->SetResizingMode(ScrollViewMode(follow));
    infoCaption->SetResizingMode(SectionMode(follow));
    infoLines->SetResizingMode(SectionMode(follow));
    if (settingsCaption != nullptr)
        settingsCaption->SetResizingMode(SectionMode(follow));
}

void XlatSettingsView::RecursiveSetMode(BView* view)
{
    view->SetResizingMode(B_FOLLOW_LEFT | B_FOLLOW_BOTTOM);
    for (int32 i = 0; i < view->CountChildren(); i++)
        RecursiveSetMode(view->ChildAt(i));
}
