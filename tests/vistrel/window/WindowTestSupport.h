// What the image window and bitmap view tests share: an application object (not
// running, so that nothing ends the test when the last window closes), the headless
// screen, picture files made with the real translators, and waits with deadlines
// (the pictures and the waiting itself come from the support library).
//
// The roster loads the built translators and the staged fixture translator; the
// translators keep their settings in a folder of this process.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Bitmap.h"
#include "Bitmaps.h"
#include "GraphicsDefs.h"
#include "HeadlessDisplay.h"
#include "OS.h"
#include "TranslationDefs.h"
#include "Waiting.h"

class BAlert;
class BMessage;
class BWindow;
class MyApplication;
class MyWindow;

namespace wintest {

using test::CopyOf;
using test::MakePicture;
using test::WaitUntil;

const bigtime_t kDeadline = test::kWaitDeadline;

// Sets XDG_CONFIG_HOME and TRANSLATORS for this process; safe to call again.
void PrepareEnvironment();
std::string TempFolder();

// Writes `picture` as a PNG file through the real PNG translator; the path.
// `settings` goes to the PNG translator as its ioExtension ("interlace", "compression").
std::string WritePNG(const std::string& name, const BBitmap* picture, BMessage* settings = nullptr);
// A file for the staged fixture translator (see fixtures/StagedTranslator.cpp).
// With a gate, the translator writes nothing before the file `gate` exists.
std::string WriteStaged(const std::string& name, const char* mode, int32 width, int32 height, int32 count,
                        const std::string& gate = "");
// Opens the gate of a staged file.
void OpenGate(const std::string& gate);
std::string WriteBytes(const std::string& name, const std::string& bytes);

// The image windows whose loop runs now, oldest first.
std::vector<MyWindow*> ImageWindows();
MyWindow* WaitForImageWindow(size_t index, bigtime_t timeout = kDeadline);
// The first alert that is up, or nullptr after the deadline.
BAlert* WaitForAlert(bigtime_t timeout = kDeadline);
int32 CountAlerts();
// Waits until the window is shown and has drawn what it was asked to.
bool WaitForShown(BWindow* window, bigtime_t timeout = kDeadline);
bool WaitUntilIdle(MyWindow* window, bigtime_t timeout = kDeadline);
HeadlessWindowInfo InfoOf(BWindow* window);

// Whether the window shows `picture` one to one in its view's area from (0, 0).
::testing::AssertionResult ShowsPicture(BWindow* window, const BBitmap* picture, BRect area);
// Whether two bitmaps hold the same pixels, row by row.
::testing::AssertionResult SamePixels(const BBitmap* a, const BBitmap* b);

// How many messages with this code wait in the (not running) application's queue.
int32 CountAppMessages(uint32 what);

// Ends every window without asking it (after its workers finished).
void EndAllWindows();

// The id of the default roster's translator of that name, or 0.
translator_id TranslatorNamed(const char* name);
// Save As in the window, and `type` of the translator of that name chosen in Select
// Format once it shows (the test chooses in the user's place): the save panel comes next.
void ChooseOutputFormat(MyWindow* window, const char* translatorName, uint32 type);

class ImageWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    MyApplication* app = nullptr;
};

// The application running its own loop, as the program does: Start gives it the
// arguments of a command line; TearDown quits it (once the windows' workers have
// finished) unless it ended by itself.
class RunningApplicationTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void Start(const std::vector<std::string>& args);
    bool WaitForEnd(bigtime_t timeout = kDeadline);

    MyApplication* app = nullptr;
    std::thread loop;
    std::atomic<bool> ended{false};
};

}  // namespace wintest
