/*
 * Builds and runs the panel's window. The controls send it messages, and MessageReceived turns
 * these into folder changes, selection updates or a result for the target, sent by way of the
 * panel. The model and the list's rows must keep the same order, so a new folder or a refresh
 * replaces the model and then calls FillList. Settings and selection are shared with the panel
 * through fLink, under its lock. Finishing or cancelling hides the window and does not close it,
 * so that it can be shown again.
 */
#include "FilePanelWindow.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sys/stat.h>

#include "Alert.h"
#include "Button.h"
#include "ColumnHeaderView.h"
#include "Errors.h"
#include "FileListView.h"
#include "FindDirectory.h"
#include "InterfaceDefs.h"
#include "MenuField.h"
#include "MenuItem.h"
#include "PanelFolderMemory.h"
#include "Path.h"
#include "PopUpMenu.h"
#include "Screen.h"
#include "ScrollBar.h"
#include "ScrollView.h"
#include "StringView.h"
#include "TextControl.h"
#include "WidgetLook.h"
#include "WindowLink.h"

namespace kit {

namespace {

const float kWidth = 560;
const float kHeight = 420;
const float kMargin = 8;
const float kRowHeight = 24;
const float kHeaderHeight = 18;
const float kGap = 8;

const char* DefaultLabel(file_panel_mode mode)
{
    return mode == B_SAVE_PANEL ? "Save" : "Open";
}

BRect CentredFrame()
{
    BRect screen = BScreen().Frame();
    float left = std::floor(screen.left + (screen.Width() - kWidth) / 2);
    // A third of the spare height goes above the window, so it sits higher than the middle: a
    // screen height of 999 gives (999 - 420) / 3 = 193.
    float top = std::floor(screen.top + (screen.Height() - kHeight) / 3);
    // A BRect includes both edges, hence the -1 for a window exactly kWidth by kHeight pixels.
    return BRect(left, top, left + kWidth - 1, top + kHeight - 1);
}

// The panel's background: the panels' grey behind every other view.
class PanelBackground : public BView {
public:
    explicit PanelBackground(BRect frame) : BView(frame, "background", B_FOLLOW_ALL_SIDES, B_WILL_DRAW)
    {
        SetViewColor(look::Panel());
        SetLowColor(look::Panel());
    }
};

}  // namespace

FilePanelWindow::FilePanelWindow(const std::shared_ptr<FilePanelLink>& link)
    : BWindow(CentredFrame(), DefaultLabel(link->settings.mode), B_TITLED_WINDOW, B_NOT_ZOOMABLE),
      fLink(link),
      fMode(link->settings.mode),
      fList(nullptr),
      fScroller(nullptr),
      fHeader(nullptr),
      fPathField(nullptr),
      fPathMenu(nullptr),
      fParentButton(nullptr),
      fNameField(nullptr),
      fStatus(nullptr),
      fDefaultButton(nullptr),
      fCancelButton(nullptr),
      fAskingToReplace(false)
{
    {
        // Once registered, the panel's setters can reach this window; what they post waits until
        // its message loop runs.
        std::lock_guard<std::recursive_mutex> lock(fLink->lock);
        fLink->window = this;
        fLink->windowMessenger = BMessenger(this);
    }
    // Closing with Ctrl+W is a Cancel, as the close box is.
    AddShortcut('w', 0, new BMessage(kCancelPressed));
    SetSizeLimits(400, 32767, 300, 32767);
    // The order matters: ApplySettings writes to the buttons and the name field, and entering a
    // folder fills the list, so the views must exist first.
    BuildViews();
    ApplySettings();
    GoToStartFolder();
}

FilePanelWindow::~FilePanelWindow()
{
    std::lock_guard<std::recursive_mutex> lock(fLink->lock);
    // The link is cleared only if it still names this window. After that EnsureWindow makes a new
    // one when the panel is next needed.
    if (fLink->window == this) {
        fLink->window = nullptr;
        fLink->windowMessenger = BMessenger();
    }
    // The list does not own its items.
    if (fList)
        while (BListItem* item = fList->RemoveItem((int32)0))
            delete item;
}

// --- building -------------------------------------------------------------------

void FilePanelWindow::BuildViews()
{
    // The views are placed from the edges inwards, the path row from the top and the buttons from
    // the bottom, and the list takes what is left. Later frames are computed from earlier ones, so
    // the order of the blocks counts.
    BRect bounds = Bounds();
    PanelBackground* background = new PanelBackground(bounds);
    AddChild(background);

    fParentButton = new BButton(BRect(0, 0, 0, 0), "parent", "Parent", new BMessage(FileListView::kParentRequested),
                                B_FOLLOW_RIGHT | B_FOLLOW_TOP);
    // Sized before the path field, whose right edge and height are taken from this button.
    fParentButton->ResizeToPreferred();
    fParentButton->MoveTo(bounds.right - kMargin - fParentButton->Bounds().Width(), kMargin);
    background->AddChild(fParentButton);

    // Radio mode with the label taken from the marked item makes the field show the current
    // folder's path.
    fPathMenu = new BPopUpMenu("folder", true, true);
    BRect pathFrame(kMargin, kMargin, fParentButton->Frame().left - kGap, kMargin + fParentButton->Bounds().Height());
    fPathField = new BMenuField(pathFrame, "folder", "Folder:", fPathMenu, B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP);
    background->AddChild(fPathField);

    // The bottom rows, from the bottom up: buttons (with the status line beside
    // them), then in a save panel the name field.
    fDefaultButton = new BButton(BRect(0, 0, 0, 0), "default", DefaultLabel(fMode), new BMessage(kDefaultPressed),
                                 B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
    fDefaultButton->MakeDefault(true);
    fDefaultButton->ResizeToPreferred();
    fDefaultButton->ResizeTo(std::fmax(fDefaultButton->Bounds().Width(), 86), fDefaultButton->Bounds().Height());
    // With bounds ending at 559 and a button width of 86, the left edge lands at 559 - 8 - 86 =
    // 465.
    fDefaultButton->MoveTo(bounds.right - kMargin - fDefaultButton->Bounds().Width(),
                           bounds.bottom - kMargin - fDefaultButton->Bounds().Height());
    fCancelButton = new BButton(BRect(0, 0, 0, 0), "cancel", "Cancel", new BMessage(kCancelPressed),
                                B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
    fCancelButton->ResizeToPreferred();
    fCancelButton->ResizeTo(std::fmax(fCancelButton->Bounds().Width(), 80), fCancelButton->Bounds().Height());
    BRect defaultFrame = fDefaultButton->Frame();
    // The two buttons may differ in height, so Cancel is centred on the default button.
    fCancelButton->MoveTo(
        defaultFrame.left - kGap - fCancelButton->Bounds().Width(),
        defaultFrame.top + std::floor((defaultFrame.Height() - fCancelButton->Bounds().Height()) / 2));
    background->AddChild(fCancelButton);
    background->AddChild(fDefaultButton);

    float rowTop = defaultFrame.top;
    fStatus = new BStringView(BRect(kMargin, rowTop, fCancelButton->Frame().left - kGap, defaultFrame.bottom), "status",
                              "", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM);
    fStatus->SetHighColor(ui_color(B_FAILURE_COLOR));
    background->AddChild(fStatus);

    float listBottom = rowTop - kGap;
    if (fMode == B_SAVE_PANEL) {
        // The name row pushes the list up: with rowTop at 380 it spans 348 to 372, and the list
        // area ends at 340.
        BRect nameFrame(kMargin, rowTop - kGap - kRowHeight, bounds.right - kMargin, rowTop - kGap);
        BMessage* edited = new BMessage(kNameEdited);
        fNameField = new BTextControl(nameFrame, "name", "Name:", "", nullptr, B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM);
        fNameField->SetModificationMessage(edited);
        // The wider of the two label columns is used, so that a short "Name:" label still lines up
        // with the folder field above.
        fNameField->SetDivider(std::fmax(fNameField->Divider(), fPathField->Divider()));
        background->AddChild(fNameField);
        listBottom = nameFrame.top - kGap;
    }

    float headerTop = pathFrame.bottom + kGap;
    float listTop = headerTop + kHeaderHeight;
    // The scroll view draws its border and scroll bar around the list, so the list's frame leaves
    // 2 on each side for the border and the bar's width on the right.
    BRect listFrame(kMargin + 2, listTop + 2, bounds.right - kMargin - 2 - B_V_SCROLL_BAR_WIDTH - 1, listBottom - 2);
    // Several entries can be selected only in an open panel; a save panel names a single file.
    list_view_type type =
        fMode == B_OPEN_PANEL && fLink->settings.multiple ? B_MULTIPLE_SELECTION_LIST : B_SINGLE_SELECTION_LIST;
    fList = new FileListView(listFrame, &fModel, &fColumns, type);
    fList->SetSelectionMessage(new BMessage(kSelectionChanged));
    fList->SetInvocationMessage(new BMessage(kInvoked));
    // The last argument is the list's left edge in the header's coordinates: 10 - 8 = 2, the width
    // of the border.
    fHeader = new ColumnHeaderView(BRect(kMargin, headerTop, bounds.right - kMargin, listTop - 1), &fColumns,
                                   listFrame.left - kMargin);
    background->AddChild(fHeader);
    fList->SetHeader(fHeader);
    fScroller = new BScrollView("files scroll", fList, B_FOLLOW_ALL_SIDES, 0, false, true, B_FANCY_BORDER);
    background->AddChild(fScroller);
    fList->SetTarget(this);
}

void FilePanelWindow::ApplySettings()
{
    std::lock_guard<std::recursive_mutex> lock(fLink->lock);
    const FilePanelSettings& settings = fLink->settings;
    // An empty label stands for the built-in one, which for the default button depends on the
    // mode.
    fDefaultButton->SetLabel(settings.defaultLabel.empty() ? DefaultLabel(fMode) : settings.defaultLabel.c_str());
    fCancelButton->SetLabel(settings.cancelLabel.empty() ? "Cancel" : settings.cancelLabel.c_str());
    // The field exists only in a save panel, and an empty save text leaves its contents alone.
    if (fNameField && !settings.saveText.empty()) {
        fNameField->SetText(settings.saveText.c_str());
        fNameField->SelectAll();
    }
}

void FilePanelWindow::GoToStartFolder()
{
    entry_ref start;
    bool hasStart;
    {
        std::lock_guard<std::recursive_mutex> lock(fLink->lock);
        start = fLink->settings.folder;
        hasStart = fLink->settings.hasFolder;
    }
    // Each candidate counts only if EnterFolder can read it; otherwise the next is tried: the
    // folder in the settings, the remembered one, the user's home, and at last the root.
    if (hasStart && EnterFolder(start, ""))
        return;
    if (PanelFolderMemory::StartFolder(&start) && EnterFolder(start, ""))
        return;
    BPath home;
    entry_ref ref;
    if (find_directory(B_USER_DIRECTORY, &home) == B_OK && get_ref_for_path(home.Path(), &ref) == B_OK
        && EnterFolder(ref, ""))
        return;
    if (get_ref_for_path("/", &ref) == B_OK)
        EnterFolder(ref, "");
}

// A panel shown again follows the folder any panel of the program used since, unless
// its caller chose its folder.
void FilePanelWindow::GoToRememberedFolder()
{
    {
        std::lock_guard<std::recursive_mutex> lock(fLink->lock);
        if (fLink->settings.callerFolder)
            return;
    }
    entry_ref remembered;
    // The folder already shown is not entered again, which would lose the selection and scroll
    // position; ShowPanel's refresh brings it up to date.
    if (PanelFolderMemory::Remembered(&remembered) && remembered != fModel.Folder())
        EnterFolder(remembered, "");
}

// --- the folder -------------------------------------------------------------------

bool FilePanelWindow::EnterFolder(const entry_ref& folder, const std::string& selectName)
{
    BRefFilter* filter;
    {
        std::lock_guard<std::recursive_mutex> lock(fLink->lock);
        filter = fLink->settings.filter;
    }
    // Read into a separate model, so that a folder that cannot be read leaves the current model,
    // rows and path menu as they are, with just a message in the status line.
    DirectoryModel next;
    status_t status = next.Read(folder, filter);
    if (status != B_OK) {
        ShowStatus("Cannot open \xE2\x80\x9C" + DirectoryModel::PathOf(folder) + "\xE2\x80\x9D: " + strerror(status));
        return false;
    }
    fModel = next;
    {
        // Stored so that GetPanelDirectory follows the user. callerFolder is left alone, since
        // this is also how the user's own moves arrive.
        std::lock_guard<std::recursive_mutex> lock(fLink->lock);
        fLink->settings.folder = folder;
        fLink->settings.hasFolder = true;
    }
    ShowStatus("");
    // The folder argument must not be used from here on: callers pass a ref that lies inside a
    // FileItem, and FillList deletes the old items.
    FillList(selectName.empty() ? std::vector<std::string>() : std::vector<std::string>{selectName});
    // The old scroll position means nothing in the new folder, so the list goes to the top first,
    // and then to the selected row if there is one.
    fList->ScrollTo(BPoint(0, 0));
    if (fList->CurrentSelection(0) >= 0)
        fList->ScrollToSelection();
    UpdatePathMenu();
    UpdateButtons();
    return true;
}

void FilePanelWindow::FillList(const std::vector<std::string>& keepSelected)
{
    std::vector<BListItem*> old;
    // Items are taken from the end, and an index of -1 on the emptied list gives null and stops
    // the loop. They are deleted only after the list has let go of them all.
    while (BListItem* item = fList->RemoveItem(fList->CountItems() - 1))
        old.push_back(item);
    for (BListItem* item : old)
        delete item;
    // One row for each entry, in the model's order: this is what lets an index from FindName or
    // FindPrefix be used as a row.
    for (const DirectoryEntry& entry : fModel.Entries())
        fList->AddItem(new FileItem(entry, &fColumns));
    for (const std::string& name : keepSelected) {
        // A name that is no longer in the folder is dropped. The others extend the selection, so
        // that earlier ones stay selected.
        int32 index = fModel.FindName(name);
        if (index >= 0)
            fList->Select(index, true);
    }
}

void FilePanelWindow::UpdatePathMenu()
{
    std::vector<entry_ref> refs;
    std::vector<std::string> paths;
    DirectoryModel::Parents(fModel.Folder(), &refs, &paths);
    // A removed item belongs to the caller again, so it is deleted here.
    while (BMenuItem* item = fPathMenu->RemoveItem((int32)0))
        delete item;
    for (size_t i = 0; i < refs.size(); i++) {
        BMessage* message = new BMessage(kGoTo);
        message->AddRef("refs", &refs[i]);
        BMenuItem* item = new BMenuItem(paths[i].c_str(), message);
        item->SetTarget(this);
        // Parents lists the nearest folder first, so item 0 is the current folder and gives the
        // field its label.
        item->SetMarked(i == 0);
        fPathMenu->AddItem(item);
    }
    // At the root the list holds the root alone and there is nowhere to go up to.
    fParentButton->SetEnabled(refs.size() > 1);
    fPathField->Invalidate();
}

void FilePanelWindow::GoToParent()
{
    std::vector<entry_ref> refs;
    std::vector<std::string> paths;
    if (DirectoryModel::Parents(fModel.Folder(), &refs, &paths) != B_OK || refs.size() < 2)
        return;
    BPath here(paths[0].c_str());
    // The folder being left is selected in its parent: going up from /home/me/docs opens /home/me
    // with "docs" selected.
    EnterFolder(refs[1], here.Leaf() ? here.Leaf() : "");
}

// --- selection ---------------------------------------------------------------------

std::vector<const DirectoryEntry*> FilePanelWindow::SelectedEntries() const
{
    // The pointers lead into the list's own items, so they are valid only until FillList next
    // runs. Copy what is needed before entering a folder or refreshing.
    std::vector<const DirectoryEntry*> entries;
    for (int32 i = 0; fList->CurrentSelection(i) >= 0; i++) {
        FileItem* item = dynamic_cast<FileItem*>(fList->ItemAt(fList->CurrentSelection(i)));
        if (item)
            entries.push_back(&item->Entry());
    }
    return entries;
}

bool FilePanelWindow::IsChoosable(const DirectoryEntry& entry) const
{
    std::lock_guard<std::recursive_mutex> lock(fLink->lock);
    uint32 flavors = fLink->settings.flavors;
    // A link can be chosen as a link when those are asked for; failing that, it is judged by what
    // it leads to, which is what isDirectory describes.
    if (entry.isLink && (flavors & B_SYMLINK_NODE))
        return true;
    return entry.isDirectory ? (flavors & B_DIRECTORY_NODE) != 0 : (flavors & B_FILE_NODE) != 0;
}

void FilePanelWindow::UpdateButtons()
{
    if (fMode == B_SAVE_PANEL) {
        // The name is checked when the button is pressed, with a message saying what is wrong, so
        // the button stays enabled.
        fDefaultButton->SetEnabled(true);
        return;
    }
    std::vector<const DirectoryEntry*> entries = SelectedEntries();
    // A single folder enables the button even when folders cannot be chosen, because pressing it
    // then enters the folder. Two folders in a panel for files leave it disabled.
    bool any = false;
    for (const DirectoryEntry* entry : entries)
        any |= IsChoosable(*entry) || (entry->isDirectory && entries.size() == 1);
    fDefaultButton->SetEnabled(any);
}

void FilePanelWindow::SelectionChanged()
{
    std::vector<const DirectoryEntry*> entries = SelectedEntries();
    // Selecting one file offers its name for saving; selecting a folder keeps the name typed so
    // far.
    if (fNameField && entries.size() == 1 && !entries[0]->isDirectory) {
        fNameField->SetText(entries[0]->name.c_str());
        ShowStatus("");
    }
    UpdateButtons();
    // Held through the hook, so the panel's destructor has to wait until it returns. The lock is
    // recursive, so the hook may call GetNextSelectedRef, and it finds the new selection already
    // stored.
    std::lock_guard<std::recursive_mutex> lock(fLink->lock);
    fLink->selected.clear();
    for (const DirectoryEntry* entry : entries)
        fLink->selected.push_back(entry->ref);
    fLink->nextSelected = 0;
    if (fLink->panel)
        fLink->panel->SelectionChanged();
}

void FilePanelWindow::Invoked()
{
    std::vector<const DirectoryEntry*> entries = SelectedEntries();
    // Invoking a folder enters it, unless folders can be chosen; in an open panel it is then the
    // result.
    if (entries.size() == 1 && entries[0]->isDirectory && !IsChoosable(*entries[0])) {
        EnterFolder(entries[0]->ref, "");
        return;
    }
    // In a save panel the name comes from the text field, which the selection has filled when it
    // is a file.
    if (fMode == B_OPEN_PANEL)
        OpenSelection();
    else if (entries.size() == 1)
        SaveWithTypedName();
}

// --- results ------------------------------------------------------------------------

void FilePanelWindow::Send(BMessage* message)
{
    std::lock_guard<std::recursive_mutex> lock(fLink->lock);
    BMessenger target = fLink->settings.target;
    // The panel's own SendMessage gets the result while the panel exists; after that it goes
    // straight to the target. The lock keeps the panel from being destroyed in between.
    if (fLink->panel)
        fLink->panel->SendMessage(&target, message);
    else
        target.SendMessage(message);
}

void FilePanelWindow::OpenSelection()
{
    std::vector<const DirectoryEntry*> entries = SelectedEntries();
    if (entries.size() == 1 && entries[0]->isDirectory && !IsChoosable(*entries[0])) {
        EnterFolder(entries[0]->ref, "");
        return;
    }
    std::vector<entry_ref> refs;
    // A mixed selection is reduced to what can be chosen: with a file and a folder selected in a
    // panel for files, just the file is sent.
    for (const DirectoryEntry* entry : entries)
        if (IsChoosable(*entry))
            refs.push_back(entry->ref);
    if (refs.empty()) {
        beep();
        return;
    }
    BMessage message(B_REFS_RECEIVED);
    bool hide;
    {
        std::lock_guard<std::recursive_mutex> lock(fLink->lock);
        // The caller's message replaces the standard one as a copy, so refs do not pile up in the
        // stored message from one use to the next.
        if (fLink->settings.message)
            message = *fLink->settings.message;
        // The shared selection is cut down to the refs being sent, so that GetNextSelectedRef
        // agrees with the message.
        fLink->selected = refs;
        fLink->nextSelected = 0;
        hide = fLink->settings.hideWhenDone;
    }
    for (const entry_ref& ref : refs)
        message.AddRef("refs", &ref);
    PanelFolderMemory::Remember(fModel.Folder());
    // Sent before hiding, so the result goes out ahead of the WasHidden call.
    Send(&message);
    if (hide)
        HidePanel();
}

void FilePanelWindow::SaveWithTypedName()
{
    // The question about replacing does not block this window, so further presses are ignored
    // until it is answered.
    if (fAskingToReplace)
        return;
    std::vector<const DirectoryEntry*> entries = SelectedEntries();
    // With the focus in the list, a selected folder is what the user means; with the focus
    // elsewhere, the typed name counts.
    if (fList->IsFocus() && entries.size() == 1 && entries[0]->isDirectory) {
        EnterFolder(entries[0]->ref, "");
        return;
    }
    std::string name = fNameField->Text();
    if (name.empty()) {
        ShowStatus("Please type a name for the file.");
        return;
    }
    if (name.find('/') != std::string::npos) {
        ShowStatus("A file name cannot contain \xE2\x80\x9C/\xE2\x80\x9D.");
        return;
    }
    if (name == "." || name == "..") {
        ShowStatus("\xE2\x80\x9C" + name + "\xE2\x80\x9D cannot be used as a file name.");
        return;
    }
    // B_FILE_NAME_LENGTH includes the closing NUL, so a name of exactly that many bytes is already
    // too long. The size counts bytes, not letters.
    if (name.size() >= B_FILE_NAME_LENGTH) {
        ShowStatus("The name is too long.");
        return;
    }
    std::string path = DirectoryModel::PathOf(fModel.Folder()) + "/" + name;
    struct stat st;
    // lstat also finds a broken link, which therefore leads to the question about replacing. The
    // stat below follows links, so a link to a folder is entered like a folder.
    if (lstat(path.c_str(), &st) == 0) {
        struct stat target;
        if (stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) {
            // A folder's name takes the panel into that folder.
            fNameField->SetText("");
            entry_ref folder;
            if (get_ref_for_path(path.c_str(), &folder) == B_OK)
                EnterFolder(folder, "");
            return;
        }
        AskToReplace(name);
        return;
    }
    SendSave(name);
}

void FilePanelWindow::AskToReplace(const std::string& name)
{
    std::string text =
        "A file named \xE2\x80\x9C" + name + "\xE2\x80\x9D already exists in this folder. Do you want to replace it?";
    BAlert* alert = new BAlert("", text.c_str(), "Cancel", "Replace", nullptr, B_WIDTH_AS_USUAL, B_WARNING_ALERT);
    // Button 0 is Cancel, so Escape answers without replacing.
    alert->SetShortcut(0, B_ESCAPE);
    BMessage* answer = new BMessage(kReplaceAnswer);
    // The name travels with the answer, so the file saved is the one asked about even if the field
    // has been edited meanwhile.
    answer->AddString("name", name.c_str());
    fAskingToReplace = true;
    // Given an invoker, Go returns at once and the answer arrives later as kReplaceAnswer.
    alert->Go(new BInvoker(answer, this));
}

void FilePanelWindow::SendSave(const std::string& name)
{
    BMessage message(B_SAVE_REQUESTED);
    bool hide;
    {
        std::lock_guard<std::recursive_mutex> lock(fLink->lock);
        if (fLink->settings.message)
            message = *fLink->settings.message;
        // Copied while locked, because the target may change the setting as soon as it has the
        // message.
        hide = fLink->settings.hideWhenDone;
    }
    entry_ref folder = fModel.Folder();
    message.AddRef("directory", &folder);
    message.AddString("name", name.c_str());
    PanelFolderMemory::Remember(folder);
    Send(&message);
    if (hide)
        HidePanel();
}

void FilePanelWindow::ShowStatus(const std::string& text)
{
    if (fStatus)
        fStatus->SetText(text.c_str());
}

const char* FilePanelWindow::StatusText() const
{
    return fStatus ? fStatus->Text() : "";
}

// --- showing and hiding ---------------------------------------------------------------

void FilePanelWindow::ShowPanel()
{
    // Only a hidden panel changes folder and focus; one already on screen is brought forward with
    // the user's place kept. A new window counts as hidden until its first Show.
    if (IsHidden()) {
        GoToRememberedFolder();
        Show();
        if (fNameField) {
            fNameField->MakeFocus(true);
            fNameField->SelectAll();
        } else {
            fList->MakeFocus(true);
        }
    } else {
        Activate();
    }
    // Files may have come or gone while the panel was hidden, so the folder is read again once
    // this call is over.
    PostMessage(kRefresh);
}

void FilePanelWindow::HidePanel()
{
    // Without this check a second call would post kWasHidden again and the hook would run twice
    // for one hiding.
    if (IsHidden())
        return;
    Hide();
    // Posted and not called, because HidePanel may run on the thread that called BFilePanel::Hide;
    // this way the hook runs on the window's thread, after the current work is done.
    PostMessage(kWasHidden);
}

void FilePanelWindow::CallWasHidden()
{
    // The lock keeps the panel from going away while its hook runs.
    std::lock_guard<std::recursive_mutex> lock(fLink->lock);
    if (fLink->panel)
        fLink->panel->WasHidden();
}

// --- messages -----------------------------------------------------------------------

void FilePanelWindow::MessageReceived(BMessage* message)
{
    switch (message->what) {
        case kDefaultPressed:
            if (fMode == B_OPEN_PANEL)
                OpenSelection();
            else
                SaveWithTypedName();
            return;
        case kCancelPressed:
            HidePanel();
            return;
        case kSelectionChanged:
            SelectionChanged();
            return;
        case kInvoked:
            Invoked();
            return;
        case FileListView::kParentRequested:
            GoToParent();
            return;
        // Comes from the path menu's items and from SetPanelDirectory, both of which carry the
        // folder in "refs".
        case kGoTo: {
            entry_ref ref;
            if (message->FindRef("refs", &ref) == B_OK)
                EnterFolder(ref, "");
            return;
        }
        case kWasHidden:
            CallWasHidden();
            return;
        case kReplaceAnswer:
            // Cleared for either answer, or the save button would stay dead after a Cancel.
            fAskingToReplace = false;
            // Button 1 is Replace; a message without "which" reads as 0 and counts as Cancel.
            if (message->FindInt32("which") == 1)
                SendSave(message->FindString("name"));
            return;
        case kSettingsChanged:
            ApplySettings();
            return;
        case kRefresh: {
            // The selection is kept by name, since rows may have shifted, and it is collected
            // before FillList deletes the items it comes from.
            std::vector<std::string> selected;
            for (const DirectoryEntry* entry : SelectedEntries())
                selected.push_back(entry->name);
            entry_ref folder = fModel.Folder();
            DirectoryModel next;
            BRefFilter* filter;
            {
                std::lock_guard<std::recursive_mutex> lock(fLink->lock);
                filter = fLink->settings.filter;
            }
            // If the folder cannot be read any more, the old rows stay.
            if (next.Read(folder, filter) == B_OK) {
                fModel = next;
                FillList(selected);
                UpdateButtons();
            }
            return;
        }
        case kNameEdited:
            // A complaint about the name goes away as soon as the user edits it.
            ShowStatus("");
            return;
    }
    BWindow::MessageReceived(message);
}

void FilePanelWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
    // Escape is caught before the focused view gets the key, so it cancels from the name field as
    // well as from the list.
    if (message->what == B_KEY_DOWN && !(message->FindInt32("modifiers") & B_COMMAND_KEY)) {
        const char* bytes = message->FindString("bytes");
        if (bytes && bytes[0] == B_ESCAPE) {
            HidePanel();
            return;
        }
    }
    BWindow::DispatchMessage(message, handler);
}

// The close box hides the panel; only the application's own quit closes it.
bool FilePanelWindow::QuitRequested()
{
    // Returning false keeps the window alive after its close box is used. Other quit requests get
    // true, and the destructor then takes the window out of the link.
    if (CurrentMessage() && CurrentMessage()->FindBool(kCloseBoxField)) {
        HidePanel();
        return false;
    }
    return true;
}

}  // namespace kit
