// Events of a backend driven by a test directly, which nobody needs to hear.
#pragma once

#include "DisplayBackend.h"

namespace kit {

class NullEvents : public DisplayEvents {
public:
    void MouseMoved(uint32, int32, int32) override {}
    void MouseButton(uint32, int32, int32, uint32, bool, int32) override {}
    void MouseWheel(uint32, float, float) override {}
    void Key(uint32, const KeyEvent&) override {}
    void ModifiersChanged(uint32) override {}
    void CloseRequested(uint32) override {}
    void WindowMoved(uint32, int32, int32) override {}
    void WindowResized(uint32, int32, int32) override {}
    void FocusChanged(uint32, bool) override {}
    void FilesDropped(uint32, const std::vector<std::string>&) override {}
    void WindowExposed(uint32) override {}
    void WindowPlaced(uint32, int32, int32, const FrameExtents&) override {}
};

}  // namespace kit
