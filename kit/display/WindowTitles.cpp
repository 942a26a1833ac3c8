#include "WindowTitles.h"

#include <unistd.h>

#include <vector>

#include "Font.h"
#include "ValidUTF8.h"

namespace kit {

namespace {

// What a title bar keeps for the window manager's icon, three buttons and padding.
constexpr float kTitleBarReserve = 110;

// The program's name as a desktop shows it: its file's name, first letter in capitals.
const std::string& program_name()
{
    static const std::string name = [] {
        char path[4096];
        ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
        std::string file = length > 0 ? std::string(path, (size_t)length) : std::string("program");
        file = valid_utf8(file.substr(file.find_last_of('/') + 1));
        if (!file.empty() && file[0] >= 'a' && file[0] <= 'z')
            file[0] = (char)(file[0] - 'a' + 'A');
        return file;
    }();
    return name;
}

}  // namespace

std::string manager_title(const std::string& title, WindowKind kind)
{
    if (title.empty() && kind == WindowKind::Normal)
        return program_name();
    return valid_utf8(title);
}

// Measured in the kit's bold face, about as wide as window managers' own.
std::string title_fitting(const std::string& title, float width)
{
    std::vector<char> fitted(title.size() + 4);
    be_bold_font->TruncateString(title.c_str(), B_TRUNCATE_END, width - kTitleBarReserve, fitted.data());
    return fitted.data();
}

}  // namespace kit
