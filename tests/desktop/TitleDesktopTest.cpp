// Window titles as the window manager gets them: pictures whose names hold letters
// beyond ASCII, dashes, emoji and CJK open under their exact names in _NET_WM_NAME,
// and a name that is not UTF-8 opens with its stray bytes shown as U+FFFD; on a
// bare X server and under openbox.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "DesktopScenario.h"
#include "DesktopSession.h"

using namespace desktop;

namespace {

struct NamedPicture {
    std::string file;   // the bytes of the file's name
    std::string title;  // the title the window must get
};

const NamedPicture kPictures[] = {
    {"plain.png", "plain.png"},
    {"caf\xC3\xA9.png", "caf\xC3\xA9.png"},
    {"Stra\xC3\x9F"
     "e.png",
     "Stra\xC3\x9F"
     "e.png"},
    {"\xE2\x82\xAC 5.png", "\xE2\x82\xAC 5.png"},
    {"It\xE2\x80\x99s.png", "It\xE2\x80\x99s.png"},
    {"Holiday \xE2\x80\x93 beach.png", "Holiday \xE2\x80\x93 beach.png"},
    {"Holiday \xE2\x80\x94 sea.png", "Holiday \xE2\x80\x94 sea.png"},
    {"\xF0\x9F\x8C\x8A wave.png", "\xF0\x9F\x8C\x8A wave.png"},
    {"\xE5\x86\x99\xE7\x9C\x9F.png", "\xE5\x86\x99\xE7\x9C\x9F.png"},
    {"Latin-1 caf\xE9.png", "Latin-1 caf\xEF\xBF\xBD.png"},
    {"broken \xE2\x82 \xFF.png", "broken \xEF\xBF\xBD\xEF\xBF\xBD \xEF\xBF\xBD.png"},
};

class TitleDesktopTest : public EachDesktopTest {};

TEST_P(TitleDesktopTest, EveryNameReachesTheWindowManagerAsUtf8)
{
    std::vector<std::string> paths;
    int32 seed = 0;
    for (const NamedPicture& picture : kPictures) {
        paths.push_back(session.Folder() + "/" + picture.file);
        std::unique_ptr<BBitmap> written(WriteGradientPng(paths.back(), 260, 40, seed++ * 20));
        ASSERT_NE(nullptr, written) << picture.title;
    }
    ASSERT_TRUE(session.StartProgram(paths));

    XWindow window;
    std::string dashed;
    for (const NamedPicture& picture : kPictures) {
        EXPECT_TRUE(WaitForUtf8Window(session, picture.title, &window))
            << "no window with _NET_WM_NAME \"" << picture.title << "\"";
        if (picture.file == kPictures[5].file)
            dashed = window.id;
        if (picture.file == kPictures[1].file) {
            // The legacy name holds Latin-1 when the title has it, never UTF-8 bytes labelled so.
            EXPECT_EQ(0u, WindowProperty(session, window.id, "WM_NAME").find("WM_NAME(STRING) = "));
        }
    }
    ASSERT_FALSE(dashed.empty());
    EXPECT_EQ("WM_NAME(UTF8_STRING) = \"" + kPictures[5].title + "\"", WindowProperty(session, dashed, "WM_NAME"));
    KeepScreenshot(session, std::string("titles-") + DesktopName(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Desktops, TitleDesktopTest, ::testing::Values(Desktop::kBare, Desktop::kOpenbox),
                         [](const ::testing::TestParamInfo<Desktop>& info) { return DesktopName(info.param); });

}  // namespace
