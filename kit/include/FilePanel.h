// BFilePanel: the desktop's open and save panels. A panel is a window of its own,
// with its own thread, that lists the files of a folder and lets the user choose:
//  - Open panel: one file, or several with Shift and Ctrl clicks when allowed. Open
//    (or a double click, or Enter) sends the panel's message, B_REFS_RECEIVED unless
//    another was set, with every chosen entry under "refs" to the target.
//  - Save panel: a name field. Save sends the panel's message, B_SAVE_REQUESTED
//    unless another was set, with "directory" (the folder's entry_ref) and "name"
//    (the file name). When an entry of that name exists, an alert first asks whether
//    to replace it and nothing is sent unless the user agrees. An empty name, or one
//    holding '/', is refused with a message in the panel.
// The window shows the folder's path as a menu of its parents, a button to the
// parent folder, the entries (folders first, then files, each by name, with size
// and date), and Cancel. Double click or Enter on a folder enters it; typing the
// start of a name selects the first entry that has it. Entries whose name starts
// with '.' are not shown.
//
// With hideWhenDone the panel hides after Open or Save; Cancel and the window's
// close box always hide it. WasHidden is called, on the panel's thread, each time
// the panel has been hidden, however that came about. The default target is the
// application. The panel keeps copies of the messenger and messages it is given;
// the ref filter stays its caller's. Show and Hide may be called from any thread.
#pragma once

#include <memory>
#include <sys/stat.h>

#include "Entry.h"
#include "Messenger.h"
#include "StorageDefs.h"

class BDirectory;
class BMessage;
class BNode;
class BWindow;

namespace kit {
class FilePanelWindow;
struct FilePanelLink;
}  // namespace kit

enum file_panel_mode { B_OPEN_PANEL, B_SAVE_PANEL };

enum file_panel_button { B_CANCEL_BUTTON, B_DEFAULT_BUTTON };

// Decides which entries a panel lists; called on the panel's thread.
class BRefFilter {
public:
    virtual ~BRefFilter() {}
    virtual bool Filter(const entry_ref* ref, BNode* node, struct stat* st, const char* mimeType) = 0;
};

class BFilePanel {
public:
    // nodeFlavors: which kinds of entry may be chosen (B_FILE_NODE, B_DIRECTORY_NODE,
    // B_SYMLINK_NODE); 0 means files. Folders are always listed, to be entered.
    BFilePanel(file_panel_mode mode = B_OPEN_PANEL, BMessenger* target = nullptr, const entry_ref* directory = nullptr,
               uint32 nodeFlavors = 0, bool allowMultipleSelection = true, BMessage* message = nullptr,
               BRefFilter* filter = nullptr, bool modal = false, bool hideWhenDone = true);
    virtual ~BFilePanel();

    void Show();
    void Hide();
    bool IsShowing() const;

    // Hooks, on the panel's thread.
    virtual void WasHidden();
    virtual void SelectionChanged();
    // Sends a result; the default sends `message` to `target`.
    virtual void SendMessage(const BMessenger* target, BMessage* message);

    BWindow* Window() const;
    BMessenger Messenger() const;
    file_panel_mode PanelMode() const;
    BRefFilter* RefFilter() const;
    void GetPanelDirectory(entry_ref* ref) const;

    void SetTarget(BMessenger target);
    void SetMessage(BMessage* message);
    void SetRefFilter(BRefFilter* filter);
    void SetSaveText(const char* text);
    void SetButtonLabel(file_panel_button button, const char* label);
    void SetPanelDirectory(const entry_ref* ref);
    void SetPanelDirectory(const char* path);
    void SetPanelDirectory(const BEntry* entry);
    void SetPanelDirectory(const BDirectory* directory);
    void SetHideWhenDone(bool on);
    bool HidesWhenDone() const;
    void Refresh();

    // The entries chosen by the last Open, one at a time after Rewind.
    void Rewind();
    status_t GetNextSelectedRef(entry_ref* ref);

    BFilePanel(const BFilePanel&) = delete;
    BFilePanel& operator=(const BFilePanel&) = delete;

private:
    friend class kit::FilePanelWindow;

    kit::FilePanelWindow* EnsureWindow() const;
    template <class Action>
    void WithWindow(const Action& action) const;

    std::shared_ptr<kit::FilePanelLink> fLink;
};
