// What the translator panel and Save As tests share: the headless screen, the
// fixture translators' folders, pictures and their saving streams, finding the
// panels' views, acting on them with real clicks, and waits with deadlines (the
// pictures and the waiting itself come from the support library).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Bitmaps.h"
#include "BuiltTranslators.h"
#include "GraphicsDefs.h"
#include "HeadlessDisplay.h"
#include "OS.h"
#include "Rect.h"
#include "TranslationDefs.h"
#include "Waiting.h"

class BAlert;
class BBitmap;
class BListView;
class BTranslatorRoster;
class BView;
class BWindow;
class InfoLinesView;

namespace paneltest {

using test::MakePicture;
using test::WaitUntil;

const bigtime_t kDeadline = test::kWaitDeadline;

// The folder of one set of fixture translators ("formats" or "save").
std::string TranslatorFolder(const char* set);
// A roster of its own with the translators of a set; nullptr for an empty roster.
BTranslatorRoster* MakeRoster(const char* set);
// The id of the translator of that name in the roster, or 0.
inline translator_id TranslatorNamed(BTranslatorRoster* roster, const char* name)
{
    return test::translator_named(roster, name);
}

// A new folder under the process's temporary folder.
std::string NewFolder(const char* name);
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& contents);
std::vector<std::string> FolderEntries(const std::string& folder);

// The shown window with this title, once it has drawn; nullptr after the deadline.
BWindow* WaitForWindow(const char* title, bigtime_t timeout = kDeadline);
bool WaitUntilGone(BWindow* window, bigtime_t timeout = kDeadline);
void Settle(BWindow* window);
// The alerts that exist now.
std::vector<BAlert*> Alerts();

// A view of the window by name (with the window locked while looking).
BView* ViewNamed(BWindow* window, const char* name);
BListView* ListOf(BWindow* window);
InfoLinesView* InfoLinesOf(BWindow* window);
// The texts the info lines show; "(null)" for a blank line.
std::vector<std::string> InfoTexts(BWindow* window);
std::vector<std::string> ItemLabels(BWindow* window);
int32 SelectedIndex(BWindow* window);

// Screen points of a view's parts, for real clicks.
BPoint ScreenCenterOf(BView* view);
BPoint ScreenPointIn(BView* view, BPoint where);
BPoint ScreenCenterOfItem(BWindow* window, int32 index);
void ClickItem(BWindow* window, int32 index, int32 clicks = 1);
BRect FrameOf(BView* view);  // in its parent's coordinates, read under the lock
BRect WindowFrame(BWindow* window);

class PanelTest : public ::testing::Test {
protected:
    void SetUp() override;
};

}  // namespace paneltest
