// FilePanelWindow: the window of a BFilePanel, and the link between the two.
//
// The panel object lives on its creator's thread and the window on its own; they
// share a FilePanelLink: the panel's settings (changed by the panel, read by the
// window), the refs last chosen, and each one's pointer to the other, cleared by
// whichever goes first. The link's lock is held while the window calls the
// panel's hooks, so a panel being deleted waits for a hook that runs.
//
// The window is made on first use and again should the application have quit it;
// it hides instead of closing when the user closes it.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "DirectoryModel.h"
#include "FileItem.h"
#include "FilePanel.h"
#include "Message.h"
#include "Window.h"

class BButton;
class BMenuField;
class BPopUpMenu;
class BScrollView;
class BStringView;
class BTextControl;

namespace kit {

class ColumnHeaderView;
class FileListView;
class FilePanelWindow;

struct FilePanelSettings {
    file_panel_mode mode = B_OPEN_PANEL;
    BMessenger target;
    std::unique_ptr<BMessage> message;
    entry_ref folder;
    bool hasFolder = false;
    // The caller named the folder (constructor or SetPanelDirectory): the panel
    // starts there rather than where the program's panels were last used.
    bool callerFolder = false;
    uint32 flavors = B_FILE_NODE;
    bool multiple = true;
    BRefFilter* filter = nullptr;
    bool modal = false;
    bool hideWhenDone = true;
    std::string saveText;
    std::string defaultLabel;
    std::string cancelLabel;
};

struct FilePanelLink {
    std::recursive_mutex lock;
    BFilePanel* panel = nullptr;
    FilePanelWindow* window = nullptr;
    BMessenger windowMessenger;
    FilePanelSettings settings;
    std::vector<entry_ref> selected;
    size_t nextSelected = 0;
};

class FilePanelWindow : public BWindow {
public:
    enum {
        kDefaultPressed = '_fpo',
        kCancelPressed = '_fpc',
        kSelectionChanged = '_fps',
        kInvoked = '_fpi',
        kGoTo = '_fpg',
        kWasHidden = '_fph',
        kReplaceAnswer = '_fpr',
        kSettingsChanged = '_fpu',
        kRefresh = '_fpf',
        kNameEdited = '_fpn'
    };

    explicit FilePanelWindow(const std::shared_ptr<FilePanelLink>& link);
    virtual ~FilePanelWindow();

    virtual void MessageReceived(BMessage* message);
    virtual bool QuitRequested();
    virtual void DispatchMessage(BMessage* message, BHandler* handler);

    // With the window locked, from any thread.
    void ShowPanel();
    void HidePanel();

    // For tests and the panel: the folder shown and the status line.
    const DirectoryModel& Model() const { return fModel; }
    const char* StatusText() const;

private:
    void BuildViews();
    void ApplySettings();
    void GoToStartFolder();
    void GoToRememberedFolder();
    bool EnterFolder(const entry_ref& folder, const std::string& selectName);
    void FillList(const std::vector<std::string>& keepSelected);
    void UpdatePathMenu();
    void UpdateButtons();
    void GoToParent();
    std::vector<const DirectoryEntry*> SelectedEntries() const;
    bool IsChoosable(const DirectoryEntry& entry) const;
    void SelectionChanged();
    void Invoked();
    void OpenSelection();
    void SaveWithTypedName();
    void SendSave(const std::string& name);
    void AskToReplace(const std::string& name);
    void ShowStatus(const std::string& text);
    void Send(BMessage* message);
    void CallWasHidden();

    std::shared_ptr<FilePanelLink> fLink;
    file_panel_mode fMode;
    DirectoryModel fModel;
    FileColumns fColumns;
    FileListView* fList;
    BScrollView* fScroller;
    ColumnHeaderView* fHeader;
    BMenuField* fPathField;
    BPopUpMenu* fPathMenu;
    BButton* fParentButton;
    BTextControl* fNameField;
    BStringView* fStatus;
    BButton* fDefaultButton;
    BButton* fCancelButton;
    bool fAskingToReplace;
};

}  // namespace kit
