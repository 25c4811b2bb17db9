#pragma once

#include <windows.h>

#include <memory>

#include "engine/engine.h"
#include "win32_window.h"

// The program's window: the UI engine's view as its content, shown once the engine has drawn
// its first frame, so it is never seen empty.
class HostWindow : public Win32Window {
public:
    explicit HostWindow(const engine::EngineProject& project);
    ~HostWindow() override;

protected:
    bool OnCreated() override;
    void OnDestroyed() override;
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept override;

private:
    engine::EngineProject m_project;
    std::unique_ptr<engine::EngineViewController> m_controller;
};
