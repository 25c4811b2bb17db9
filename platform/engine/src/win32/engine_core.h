/*
 * A redraw request travels as a message posted to the child window, whose procedure finds the core
 * through the window's user data and calls drawFrame.
 */
#pragma once

// The Win32 stand-in engine behind the public classes: a child window as the view.

#include <windows.h>

#include <functional>
#include <memory>

#include "engine/engine.h"

namespace engine {

class EngineCore {
public:
    static std::unique_ptr<EngineCore> start(int width, int height, const EngineProject& project);
    // Clears the window's pointer to this core before destroying it, so messages sent meanwhile
    // find null.
    ~EngineCore();

    UiEngine& uiEngine() { return *m_uiEngine; }
    EngineView& view() { return *m_view; }
    HWND viewWindow() const { return m_window; }

    // Schedules no frame itself: the callback waits for the next drawFrame, which empties the slot
    // before calling it.
    void setNextFrameCallback(std::function<void()> callback) { m_nextFrame = std::move(callback); }
    void forceRedraw();

private:
    EngineCore() : m_uiEngine(new UiEngine(*this)), m_view(new EngineView(*this)) {}
    static LRESULT CALLBACK viewProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    void drawFrame();

    std::unique_ptr<UiEngine> m_uiEngine;
    std::unique_ptr<EngineView> m_view;
    HWND m_window = nullptr;
    std::function<void()> m_nextFrame;
    bool m_reportedPlugins = false;
};

}  // namespace engine
