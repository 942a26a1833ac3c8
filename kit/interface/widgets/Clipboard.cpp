/*
 * Keeps a copy of the text in the process and also exchanges it with the desktop's clipboard when
 * the SDL display is in use.
 */
#include "Clipboard.h"

#include <SDL.h>

#include <cstring>
#include <mutex>

#include "DisplayServer.h"

namespace kit {

namespace {

std::mutex sLock;
std::string sText;

// SDL may only be used on the display server's thread.
bool OnDesktop() { return std::strcmp(DisplayServer::Default().BackendName(), "sdl") == 0; }

}  // namespace

void SetClipboardText(const std::string& text) {
    {
        std::lock_guard<std::mutex> lock(sLock);
        // Stored on the desktop too, where ClipboardText falls back to it if SDL has no text.
        sText = text;
    }
    if (OnDesktop())
        DisplayServer::Default().Call([&text] { SDL_SetClipboardText(text.c_str()); });
}

std::string ClipboardText() {
    if (OnDesktop()) {
        std::string text;
        bool found = false;
        // The lambda fills locals by reference, so Call has to finish it before returning.
        DisplayServer::Default().Call([&] {
            if (SDL_HasClipboardText()) {
                char* copy = SDL_GetClipboardText();
                if (copy) {
                    text = copy;
                    found = true;
                    SDL_free(copy);
                }
            }
        });
        if (found)
            return text;
    }
    std::lock_guard<std::mutex> lock(sLock);
    return sText;
}

}  // namespace kit
