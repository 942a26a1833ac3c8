/*
 * Implements BFilePanel as a thin front for a FilePanelWindow, the two being joined by a shared
 * link that holds the settings, the selection and a pointer to each side. Setters store their
 * value under the link's lock and, where the window shows it, post a message so that the window's
 * thread does the work. Show, Hide and IsShowing lock the window and call it directly. The window
 * is made on first need and picks up the settings stored by then. Either side may go first, as
 * each clears its own pointer in the link.
 */
#include "FilePanel.h"

#include "Application.h"
#include "Directory.h"
#include "FilePanelWindow.h"
#include "Message.h"
#include "Path.h"

using kit::FilePanelLink;
using kit::FilePanelWindow;

BFilePanel::BFilePanel(file_panel_mode mode, BMessenger* target, const entry_ref* directory, uint32 nodeFlavors,
                       bool allowMultipleSelection, BMessage* message, BRefFilter* filter, bool modal,
                       bool hideWhenDone)
    : fLink(new FilePanelLink())
{
    kit::FilePanelSettings& settings = fLink->settings;
    settings.mode = mode;
    settings.target = target ? *target : be_app_messenger;
    // The message is copied, so the caller's own stays the caller's.
    if (message)
        settings.message.reset(new BMessage(*message));
    if (directory) {
        settings.folder = *directory;
        settings.hasFolder = true;
        // hasFolder is also set when the user moves to a folder, but callerFolder just when the
        // caller names one; it stops the panel from following the remembered folder when it is
        // shown again.
        settings.callerFolder = true;
    }
    // Zero flavors means files.
    settings.flavors = nodeFlavors ? nodeFlavors : (uint32)B_FILE_NODE;
    settings.multiple = allowMultipleSelection;
    settings.filter = filter;
    settings.modal = modal;
    settings.hideWhenDone = hideWhenDone;
    fLink->panel = this;
}

BFilePanel::~BFilePanel()
{
    BMessenger window;
    FilePanelWindow* pointer;
    {
        std::lock_guard<std::recursive_mutex> lock(fLink->lock);
        // The window calls the panel's hooks under this same lock and only through a pointer that
        // is not null, so none of them can start once this is cleared.
        fLink->panel = nullptr;
        window = fLink->windowMessenger;
        pointer = fLink->window;
    }
    // The link's lock must be free by now: the window's thread takes it while holding the window's
    // lock, and waiting for the window with it held could deadlock. If the window is already gone,
    // LockTarget fails and the pointer is not touched.
    if (pointer && window.LockTarget())
        pointer->Quit();
}

// The window, made now when there is none (or the application quit it).
FilePanelWindow* BFilePanel::EnsureWindow() const
{
    // Held over both the check and the making, so that two threads cannot make two windows. The
    // window's constructor takes the lock again, which needs the mutex to be recursive.
    std::lock_guard<std::recursive_mutex> lock(fLink->lock);
    // The constructor stores the new window in the link, so the result of new is not kept here.
    if (!fLink->window)
        new FilePanelWindow(fLink);
    return fLink->window;
}

template <class Action>
void BFilePanel::WithWindow(const Action& action) const
{
    BMessenger messenger;
    FilePanelWindow* window;
    {
        // Copied under the lock, then used without it, for the same lock order as in the
        // destructor. The action is skipped when there is no window or it cannot be locked.
        std::lock_guard<std::recursive_mutex> lock(fLink->lock);
        messenger = fLink->windowMessenger;
        window = fLink->window;
    }
    if (window && messenger.LockTarget()) {
        action(window);
        window->Unlock();
    }
}

void BFilePanel::Show()
{
    // WithWindow does nothing without a window, so one has to exist first.
    EnsureWindow();
    WithWindow([](FilePanelWindow* window) { window->ShowPanel(); });
}

void BFilePanel::Hide()
{
    WithWindow([](FilePanelWindow* window) { window->HidePanel(); });
}

bool BFilePanel::IsShowing() const
{
    // Stays false when there is no window, and asking does not make one.
    bool showing = false;
    WithWindow([&showing](FilePanelWindow* window) { showing = !window->IsHidden(); });
    return showing;
}

void BFilePanel::WasHidden() {}
void BFilePanel::SelectionChanged() {}

void BFilePanel::SendMessage(const BMessenger* target, BMessage* message)
{
    // The window sends its results through here for as long as the panel exists.
    if (target && message)
        target->SendMessage(message);
}

BWindow* BFilePanel::Window() const
{
    // Asking for the window makes it, even if the panel was never shown.
    return EnsureWindow();
}

BMessenger BFilePanel::Messenger() const
{
    std::lock_guard<std::recursive_mutex> lock(fLink->lock);
    return fLink->settings.target;
}

file_panel_mode BFilePanel::PanelMode() const
{
    return fLink->settings.mode;
}

BRefFilter* BFilePanel::RefFilter() const
{
    std::lock_guard<std::recursive_mutex> lock(fLink->lock);
    return fLink->settings.filter;
}

void BFilePanel::GetPanelDirectory(entry_ref* ref) const
{
    if (!ref)
        return;
    std::lock_guard<std::recursive_mutex> lock(fLink->lock);
    *ref = fLink->settings.folder;
}

void BFilePanel::SetTarget(BMessenger target)
{
    std::lock_guard<std::recursive_mutex> lock(fLink->lock);
    fLink->settings.target = target;
}

void BFilePanel::SetMessage(BMessage* message)
{
    std::lock_guard<std::recursive_mutex> lock(fLink->lock);
    fLink->settings.message.reset(message ? new BMessage(*message) : nullptr);
}

void BFilePanel::SetRefFilter(BRefFilter* filter)
{
    {
        std::lock_guard<std::recursive_mutex> lock(fLink->lock);
        fLink->settings.filter = filter;
    }
    // The list is read again so that the new filter takes effect; before the window exists this
    // does nothing.
    Refresh();
}

// Settings the window shows are applied there, on its own thread.
static void post_to_window(FilePanelLink* link, BMessage* message)
{
    // Without a window the message is dropped, which loses nothing: the setters have stored their
    // values already, and a new window reads them.
    std::lock_guard<std::recursive_mutex> lock(link->lock);
    if (link->window)
        link->windowMessenger.SendMessage(message);
}

void BFilePanel::SetSaveText(const char* text)
{
    {
        std::lock_guard<std::recursive_mutex> lock(fLink->lock);
        fLink->settings.saveText = text ? text : "";
    }
    BMessage changed(FilePanelWindow::kSettingsChanged);
    post_to_window(fLink.get(), &changed);
}

void BFilePanel::SetButtonLabel(file_panel_button button, const char* label)
{
    {
        std::lock_guard<std::recursive_mutex> lock(fLink->lock);
        // Any button other than the cancel button means the default one. A null label is kept as
        // an empty string, which brings the built-in label back.
        std::string& kept = button == B_CANCEL_BUTTON ? fLink->settings.cancelLabel : fLink->settings.defaultLabel;
        kept = label ? label : "";
    }
    BMessage changed(FilePanelWindow::kSettingsChanged);
    post_to_window(fLink.get(), &changed);
}

void BFilePanel::SetPanelDirectory(const entry_ref* ref)
{
    if (!ref)
        return;
    {
        std::lock_guard<std::recursive_mutex> lock(fLink->lock);
        // Stored as well as posted: GetPanelDirectory reports the new folder at once, and a window
        // made later starts in it.
        fLink->settings.folder = *ref;
        fLink->settings.hasFolder = true;
        fLink->settings.callerFolder = true;
    }
    BMessage go(FilePanelWindow::kGoTo);
    go.AddRef("refs", ref);
    post_to_window(fLink.get(), &go);
}

void BFilePanel::SetPanelDirectory(const char* path)
{
    entry_ref ref;
    // A path that gives no ref is ignored and the folder stays as it was.
    if (path && get_ref_for_path(path, &ref) == B_OK)
        SetPanelDirectory(&ref);
}

void BFilePanel::SetPanelDirectory(const BEntry* entry)
{
    entry_ref ref;
    if (entry && entry->GetRef(&ref) == B_OK)
        SetPanelDirectory(&ref);
}

void BFilePanel::SetPanelDirectory(const BDirectory* directory)
{
    // The directory becomes an entry and the entry a ref, so these overloads end in the one that
    // takes a ref.
    BEntry entry;
    if (directory && directory->GetEntry(&entry) == B_OK)
        SetPanelDirectory(&entry);
}

void BFilePanel::SetHideWhenDone(bool on)
{
    std::lock_guard<std::recursive_mutex> lock(fLink->lock);
    fLink->settings.hideWhenDone = on;
}

bool BFilePanel::HidesWhenDone() const
{
    std::lock_guard<std::recursive_mutex> lock(fLink->lock);
    return fLink->settings.hideWhenDone;
}

void BFilePanel::Refresh()
{
    BMessage refresh(FilePanelWindow::kRefresh);
    post_to_window(fLink.get(), &refresh);
}

void BFilePanel::Rewind()
{
    std::lock_guard<std::recursive_mutex> lock(fLink->lock);
    fLink->nextSelected = 0;
}

status_t BFilePanel::GetNextSelectedRef(entry_ref* ref)
{
    std::lock_guard<std::recursive_mutex> lock(fLink->lock);
    if (!ref)
        return B_BAD_VALUE;
    // With two refs selected, two calls succeed and the third ends the walk. Rewind, or a new
    // selection, starts it again at the first.
    if (fLink->nextSelected >= fLink->selected.size())
        return B_ENTRY_NOT_FOUND;
    *ref = fLink->selected[fLink->nextSelected++];
    return B_OK;
}
