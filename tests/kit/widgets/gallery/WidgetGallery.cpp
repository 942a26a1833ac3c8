// A gallery of the kit's widgets, for people to look at: each scene opens windows
// that show one part of the kit as a user meets it.
//
//   vistrel-widget-gallery SCENE [--save-png FOLDER]
//
// Scenes: "widgets" (every control in one window), "menu" (a context menu with a
// submenu open), "alerts" (the four kinds of alert), "open" and "save" (the file
// panels on FOLDER's files, or the home folder). With --save-png the windows are
// written to FOLDER as PNG files once drawn and the program ends (on the headless
// screen); without it the program runs until Ctrl+Q.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Alert.h"
#include "Application.h"
#include "Box.h"
#include "Button.h"
#include "CheckBox.h"
#include "FilePanel.h"
#include "HeadlessDisplay.h"
#include "ListView.h"
#include "MenuField.h"
#include "MenuItem.h"
#include "PopUpMenu.h"
#include "ScrollBar.h"
#include "ScrollView.h"
#include "Slider.h"
#include "StatusBar.h"
#include "StringView.h"
#include "TextControl.h"
#include "Window.h"

namespace {

const rgb_color kPanelGrey = {222, 222, 222, 255};

// Follows all sides, so the grey still covers the window after it is resized.
class Background : public BView {
public:
    explicit Background(BRect frame) : BView(frame, "background", B_FOLLOW_ALL_SIDES, B_WILL_DRAW)
    {
        SetViewColor(kPanelGrey);
    }
};

// A list does not own its items: the window that shows one deletes them.
class ListWindow : public BWindow {
public:
    ListWindow(BRect frame, const char* title) : BWindow(frame, title, B_TITLED_WINDOW, 0) {}
    // This body runs before BWindow's destructor takes the view tree down, so the list view is
    // still there to be emptied. RemoveItem returns null once the list is empty, which ends the
    // loop. The cast selects the overload that takes an index, as a bare 0 could also be a null
    // item pointer.
    ~ListWindow()
    {
        if (list)
            while (BListItem* item = list->RemoveItem((int32)0))
                delete item;
    }
    // Null until widgets_window() sets it. The view itself belongs to the window's view tree; only
    // its items are deleted here.
    BListView* list = nullptr;
};

// Builds the window but leaves it hidden; Keep() shows it. The views are placed by fixed
// coordinates, so a control that grows may run into its neighbour.
BWindow* widgets_window()
{
    ListWindow* window = new ListWindow(BRect(40, 40, 619, 459), "Widgets");
    Background* back = new Background(window->Bounds());
    window->AddChild(back);

    // Only the left top corner of this rectangle matters: ResizeToPreferred() replaces the size,
    // which the zeros leave invalid. The other two buttons work the same way.
    BButton* plain = new BButton(BRect(12, 12, 0, 0), "plain", "Cancel", new BMessage('btn1'));
    plain->ResizeToPreferred();
    back->AddChild(plain);
    BButton* fallback = new BButton(BRect(100, 12, 0, 0), "default", "Save", new BMessage('btn2'));
    // Made the default before it is resized, so the preferred size is asked for in the state the
    // button is shown in.
    fallback->MakeDefault(true);
    fallback->ResizeToPreferred();
    back->AddChild(fallback);
    BButton* off = new BButton(BRect(190, 12, 0, 0), "disabled", "Disabled", new BMessage('btn3'));
    off->ResizeToPreferred();
    off->SetEnabled(false);
    back->AddChild(off);

    BCheckBox* on = new BCheckBox(BRect(12, 56, 180, 74), "on", "Ticked check box", nullptr);
    on->SetValue(B_CONTROL_ON);
    back->AddChild(on);
    back->AddChild(new BCheckBox(BRect(12, 78, 180, 96), "off", "Plain check box", nullptr));
    BCheckBox* grey = new BCheckBox(BRect(12, 100, 180, 118), "grey", "Disabled check box", nullptr);
    grey->SetValue(B_CONTROL_ON);
    grey->SetEnabled(false);
    back->AddChild(grey);

    BSlider* slider = new BSlider(BRect(200, 56, 560, 110), "quality", "Quality", nullptr, 0, 100);
    slider->SetHashMarks(B_HASH_MARKS_BOTTOM);
    // Eleven marks over 0 to 100 stand 10 apart, so the value 75 puts the thumb midway between two
    // of them.
    slider->SetHashMarkCount(11);
    slider->SetLimitLabels("Small file", "Best picture");
    slider->SetValue(75);
    slider->UseFillColor(true);
    back->AddChild(slider);

    BTextControl* name = new BTextControl(BRect(12, 130, 300, 152), "name", "Name:", "sunset.png", nullptr);
    back->AddChild(name);
    BTextControl* grey_text =
        new BTextControl(BRect(12, 158, 300, 180), "grey text", "Disabled:", "cannot edit", nullptr);
    // Both controls start at x 12, so an equal divider lines their text fields up. The second
    // control has to exist before its divider can be read.
    name->SetDivider(grey_text->Divider());
    grey_text->SetEnabled(false);
    back->AddChild(grey_text);

    BPopUpMenu* formats = new BPopUpMenu("format");
    formats->AddItem(new BMenuItem("PNG image", nullptr));
    formats->AddItem(new BMenuItem("JPEG image", nullptr));
    formats->AddItem(new BMenuItem("TIFF image", nullptr));
    formats->ItemAt(1)->SetMarked(true);
    BMenuField* field = new BMenuField(BRect(320, 130, 560, 152), "format field", "Format:", formats);
    back->AddChild(field);

    BStatusBar* status = new BStatusBar(BRect(12, 194, 300, 234), "progress", "Saving", "bytes");
    status->SetMaxValue(1000);
    // Update() adds to the current value, here 0, so 400 of a maximum of 1000 fills 40% of the
    // bar.
    status->Update(400, "sunset.png", "400 of 1000");
    back->AddChild(status);

    BStringView* note = new BStringView(BRect(320, 200, 560, 218), "note", "A string view, centred");
    note->SetAlignment(B_ALIGN_CENTER);
    back->AddChild(note);

    // The scroll view wraps itself round the list and puts its vertical bar on the right, so the
    // list's right edge is pulled in by the bar's width to end near x 270.
    BListView* list = new BListView(BRect(14, 250, 270 - B_V_SCROLL_BAR_WIDTH - 1, 400), "list");
    const char* names[] = {"BMP image",  "GIF image",  "JPEG image",  "PNG image", "PNM image",
                           "TIFF image", "WebP image", "Targa image", "Raw bitmap"};
    for (const char* each : names)
        list->AddItem(new BStringItem(each));
    // Indexes start at 0, so 3 selects "PNG image".
    list->Select(3);
    // Hands the items to the window's destructor; without this line they would not be deleted.
    window->list = list;
    back->AddChild(new BScrollView("list scroll", list, B_FOLLOW_LEFT | B_FOLLOW_TOP, 0, false, true));
    // Comes after the scroll view has been added, since a view can take the focus only once it is
    // attached to a window.
    list->MakeFocus(true);

    BBox* box = new BBox(BRect(300, 244, 566, 404), "box");
    box->SetLabel("Scroll bars");
    back->AddChild(box);
    // These coordinates are relative to the box, not to the window.
    BView* canvas = new BView(BRect(12, 24, 230, 124), "canvas", B_FOLLOW_NONE, B_WILL_DRAW);
    canvas->SetViewColor(255, 255, 255);
    BScrollView* both = new BScrollView("both", canvas, B_FOLLOW_NONE, 0, true, true, B_PLAIN_BORDER);
    box->AddChild(both);
    // The canvas is empty, so the bars are set by hand. The range comes before the value because a
    // scroll bar keeps its value within its range; 120 of 300 is 40% along. The vertical bar gets
    // an empty range and so shows the look of a bar with nothing to scroll.
    both->ScrollBar(B_HORIZONTAL)->SetRange(0, 300);
    both->ScrollBar(B_HORIZONTAL)->SetProportion(0.4f);
    both->ScrollBar(B_HORIZONTAL)->SetValue(120);
    both->ScrollBar(B_VERTICAL)->SetRange(0, 0);
    return window;
}

// Radio mode and labelling from the marked item are both switched off, so the mark on "No
// Dithering" is set by hand. The caller owns the menu, and the menu owns its items and submenus.
BPopUpMenu* context_menu()
{
    BPopUpMenu* menu = new BPopUpMenu("", false, false);
    menu->AddItem(new BMenuItem("About Vistrel", new BMessage(B_ABOUT_REQUESTED)));
    menu->AddItem(new BMenuItem("Picture Information", new BMessage('pinf'), 'I'));
    menu->AddSeparatorItem();
    menu->AddItem(new BMenuItem("Open\xE2\x80\xA6", new BMessage('shfp'), 'O'));
    menu->AddItem(new BMenuItem("Save As\xE2\x80\xA6", new BMessage('svim'), 'S'));
    menu->AddSeparatorItem();
    BMenu* manipulate = new BMenu("Manipulate Image");
    manipulate->AddItem(new BMenuItem("Invert", new BMessage('mnip')));
    manipulate->AddItem(new BMenuItem("Greyscale", new BMessage('mnip')));
    manipulate->AddItem(new BMenuItem("Flip Horizontally", new BMessage('mnip')));
    menu->AddItem(manipulate);
    BMenu* convert = new BMenu("Convert Image");
    // Has no items and is disabled, to show how a submenu that cannot be opened looks.
    convert->SetEnabled(false);
    menu->AddItem(convert);
    menu->AddSeparatorItem();
    BMenuItem* dither = new BMenuItem("No Dithering", new BMessage('nodh'));
    dither->SetMarked(true);
    menu->AddItem(dither);
    menu->AddItem(new BMenuItem("Slideshow Mode", new BMessage('slsh')));
    menu->AddItem(new BMenuItem("Ask Translator for 8-bit", new BMessage('askh')));
    menu->AddSeparatorItem();
    menu->AddItem(new BMenuItem("Translator Settings\xE2\x80\xA6", new BMessage('xlst')));
    menu->AddSeparatorItem();
    menu->AddItem(new BMenuItem("Close Window", new BMessage(B_QUIT_REQUESTED), 'W'));
    menu->AddItem(new BMenuItem("Quit Vistrel", new BMessage(B_QUIT_REQUESTED), 'Q'));
    return menu;
}

// Run() leads to ReadyToRun(), which opens the one scene named on the command line and, when
// saving, captures the screen and posts the quit message.
class Gallery : public BApplication {
public:
    Gallery(const std::string& scene, const std::string& folder, bool save)
        : BApplication("application/x-vnd.vistrel-widget-gallery"), fScene(scene), fFolder(folder), fSave(save)
    {
    }

    // A run opens one scene, so at most one of these pointers is set, and deleting a null pointer
    // does nothing. The windows in fWindows are not deleted here.
    ~Gallery()
    {
        delete fMenu;
        delete fOpenPanel;
        delete fSavePanel;
    }

    void ReadyToRun() override
    {
        if (fScene == "widgets")
            Keep(widgets_window());
        else if (fScene == "menu")
            OpenMenu();
        else if (fScene == "alerts")
            OpenAlerts();
        else if (fScene == "open" || fScene == "save")
            OpenPanel(fScene == "open" ? B_OPEN_PANEL : B_SAVE_PANEL);
        else
            fprintf(stderr, "unknown scene %s\n", fScene.c_str());
        // Has to follow the scene, because it captures the windows that are open at that moment.
        if (fSave)
            SaveAndQuit();
    }

private:
    void Keep(BWindow* window)
    {
        window->Show();
        fWindows.push_back(window);
    }

    void OpenMenu()
    {
        BWindow* window = new BWindow(BRect(40, 40, 479, 359), "Picture", B_DOCUMENT_WINDOW, 0);
        window->AddChild(new Background(window->Bounds()));
        Keep(window);
        // Lets the window finish drawing before the menu opens over it.
        HeadlessDisplay::WaitForIdle(window);
        fMenu = context_menu();
        // The last argument makes Go() return at once with the menu still open, so SaveAndQuit()
        // can run. The menu must therefore outlive this call, which is why it is kept in fMenu.
        // The rectangle reaches 5 units to each side of the point (120, 90).
        fMenu->Go(BPoint(120, 90), true, true, BRect(115, 85, 125, 95), true);
    }

    void OpenAlerts()
    {
        // The two arrays run in parallel: texts[i] belongs to types[i]. Index 3, the stop alert,
        // is the one that gets three buttons.
        const alert_type types[] = {B_INFO_ALERT, B_IDEA_ALERT, B_WARNING_ALERT, B_STOP_ALERT};
        const char* texts[] = {
            "Picture Information\n\nName:\tsunset.png\nFormat:\tPNG image\nSize:\t\t640 x 480\nDepth:\t32-bit",
            "An idea alert with a longer text that wraps over more than one line of the alert.",
            "Vistrel could not load bitmap from 'broken.png'.", "A stop alert with three buttons."};
        float top = 10;
        for (int i = 0; i < 4; i++) {
            BAlert* alert = new BAlert("", texts[i], i == 3 ? "Don't Save" : "OK", i == 3 ? "Cancel" : nullptr,
                                       i == 3 ? "Save" : nullptr, B_WIDTH_AS_USUAL, types[i]);
            alert->MoveTo(alert->Frame().left, top);
            // Stacks the alerts down the screen with a gap. With alerts 100 high the tops would be
            // 10, 140 and 270.
            top += alert->Frame().Height() + 30;
            // Go() with an invoker argument, even a null one, does not wait for a button, so all
            // four alerts are open together.
            alert->Go(nullptr);
            fWindows.push_back(alert);
        }
    }

    void OpenPanel(file_panel_mode mode)
    {
        entry_ref folder;
        // An empty folder, or one that gives no ref, passes null and leaves the starting folder to
        // the panel.
        bool hasFolder = !fFolder.empty() && get_ref_for_path(fFolder.c_str(), &folder) == B_OK;
        BFilePanel* panel = new BFilePanel(mode, nullptr, hasFolder ? &folder : nullptr);
        if (mode == B_SAVE_PANEL) {
            panel->SetSaveText("sunset copy.png");
            fSavePanel = panel;
        } else {
            fOpenPanel = panel;
        }
        panel->Show();
        fWindows.push_back(panel->Window());
    }

    void SaveAndQuit()
    {
        // Waits 0.2 seconds for windows that other threads are still opening. The list below is
        // taken once, so a window that appears later is not saved.
        snooze(200000);
        // Asks the display rather than fWindows, because the menu's window is not among those kept
        // there.
        std::vector<BWindow*> shown = HeadlessDisplay::Windows();
        int n = 0;
        for (BWindow* window : shown) {
            HeadlessDisplay::WaitForIdle(window);
            // The number goes up even when a save fails, so the names may have gaps:
            // "alerts-0.png", then "alerts-2.png". Only paths that were written are printed.
            std::string path = fFolder + "/" + fScene + "-" + std::to_string(n++) + ".png";
            if (HeadlessDisplay::SaveAsPNG(window, path.c_str()) == B_OK)
                printf("%s\n", path.c_str()), fflush(stdout);
        }
        // Posted rather than called, so the application quits from its message loop after
        // ReadyToRun() has returned.
        PostMessage(B_QUIT_REQUESTED);
    }

    std::string fScene;
    std::string fFolder;
    bool fSave;
    std::vector<BWindow*> fWindows;
    BPopUpMenu* fMenu = nullptr;
    BFilePanel* fOpenPanel = nullptr;
    BFilePanel* fSavePanel = nullptr;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: %s SCENE [--save-png FOLDER | FOLDER]\n", argv[0]);
        return 2;
    }
    std::string folder;
    bool save = false;
    for (int i = 2; i < argc; i++) {
        if (strcmp(argv[i], "--save-png") == 0 && i + 1 < argc) {
            save = true;
            // Steps over the folder, so the loop does not read it again as an argument of its own.
            folder = argv[++i];
        } else {
            folder = argv[i];
        }
    }
    // The application gets the program name alone, so the scene and folder do not reach it as
    // arguments. This is set before the Gallery is constructed.
    const char* none[] = {argv[0]};
    BApplication::SetArgs(1, none);
    Gallery gallery(argv[1], folder, save);
    gallery.Run();
    return 0;
}
