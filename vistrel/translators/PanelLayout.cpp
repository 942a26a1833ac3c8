#include "PanelLayout.h"

#include <algorithm>
#include <cstdio>

#include "OutputFormatWindow.h"
#include "Screen.h"
#include "TranslatorRoster.h"
#include "View.h"
#include "Window.h"

namespace panel_layout {

const rgb_color kPanelGrey = {222, 222, 222, 255};

namespace {

const float kSettingsMargin = 16;
const float kBottomMargin = 8;
const float kCaptionInset = 8;
const float kMinimumWidth = 200;
const float kMinimumListHeight = 50;
const float kLargestSize = 32767;
// How close to the screen's right edge a widened panel may come.
const float kScreenMargin = 7;

void RemoveCaption(BView* panel, CaptionView** caption)
{
    if (*caption == nullptr)
        return;
    panel->RemoveChild(*caption);
    delete *caption;
    *caption = nullptr;
}

// The caption spans the panel as it is now: a window widened by an earlier settings
// view has its other captions stretched already.
CaptionView* CaptionBelow(BView* panel, BView* above, const char* captionText)
{
    BRect frame(kCaptionInset, above->Frame().bottom + 1, panel->Bounds().right - kCaptionInset, 0);
    CaptionView* caption = new CaptionView(frame, "config caption", captionText);
    caption->SetResizingMode(B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP);
    panel->AddChild(caption);
    return caption;
}

// Places the settings view under the caption and fits the window to it: as high as
// it needs, and wide enough for a 16-pixel margin on its right.
void PlaceSettingsView(BView* panel, BView* view, CaptionView* caption)
{
    view->MoveTo(kSettingsMargin, caption->Frame().bottom + 1);
    view->SetViewColor(kPanelGrey);
    view->SetLowColor(kPanelGrey);
    float width = panel->Bounds().Width();
    // A view 340 wide ends at 356, so a panel 325 wide has an overhang of 47 and grows to 372. A
    // negative overhang counts as 0: the window never gets narrower here.
    float overhang = view->Frame().right + kSettingsMargin - width;
    panel->Window()->ResizeTo(width + std::max(overhang, 0.0f), view->Frame().bottom + kBottomMargin);
}

// A panel opens narrower than most translators' descriptions: it widens to show them
// whole, as far as the screen allows, and the lines wrap beyond that.
void FitInfoLines(BView* panel, InfoLinesView* lines)
{
    BWindow* window = panel->Window();
    float wanted = lines->Frame().left + lines->PreferredWidth();
    float room = BScreen(window).Frame().right - kScreenMargin - window->Frame().left;
    float width = std::min(wanted, room);
    if (width > panel->Bounds().Width())
        window->ResizeTo(width, window->Bounds().Height());
    lines->WrapLines();
}

}  // namespace

void FormatVersionText(char* text, size_t size, int32 version)
{
    // The decimal digits are the parts: 123 gives "Version 1.2.3" and 1000 gives "Version 10.0.0".
    snprintf(text, size, "Version %ld.%ld.%ld", (long)(version / 100), (long)((version % 100) / 10),
             (long)(version % 10));
}

void ReplaceSettingsView(BView* panel, BTranslatorRoster* roster, translator_id translator, const char* captionText,
                         InfoLinesView* above, CaptionView** caption, BView** settingsView)
{
    FitInfoLines(panel, above);
    if (*settingsView != nullptr) {
        panel->RemoveChild(*settingsView);
        delete *settingsView;
        *settingsView = nullptr;
    }
    BView* view = nullptr;
    BRect extent(0, 0, -1, -1);
    status_t status = roster->MakeConfigurationView(translator, nullptr, &view, &extent);
    if (status != B_OK || view == nullptr) {
        delete view;
        RemoveCaption(panel, caption);
        panel->Window()->ResizeTo(panel->Bounds().right, above->Frame().bottom + kBottomMargin);
        return;
    }
    if (*caption == nullptr)
        *caption = CaptionBelow(panel, above, captionText);
    else
        (*caption)->MoveTo(kCaptionInset, above->Frame().bottom + 1);
    PlaceSettingsView(panel, view, *caption);
    panel->AddChild(view);
    *settingsView = view;
}

void SetPanelSizeLimits(BWindow* window, BView* panel, BView* scrollView, BView* settingsView)
{
    float minWidth = kMinimumWidth;
    if (settingsView != nullptr)
        minWidth = std::max(settingsView->Frame().right, kMinimumWidth);
    float minHeight = panel->Bounds().Height() - scrollView->Frame().Height() + kMinimumListHeight;
    window->SetSizeLimits(minWidth, kLargestSize, minHeight, kLargestSize);
}

uint32 SectionMode(bool follow)
{
    return B_FOLLOW_LEFT_RIGHT | (follow ? B_FOLLOW_BOTTOM : B_FOLLOW_TOP);
}

uint32 ScrollViewMode(bool follow)
{
    return follow ? B_FOLLOW_ALL_SIDES : B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP;
}

}  // namespace panel_layout
