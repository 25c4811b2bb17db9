/*
 * Joins the engine to the native window: creation builds the controller, registers the plugins and
 * attaches the view, and from then on the engine sees each message before the base class does.
 */
#include "host_window.h"

#include "plugins.h"

HostWindow::HostWindow(const engine::EngineProject& project) : m_project(project) {}

HostWindow::~HostWindow() {
    // reset() clears the pointer before deleting, so a message arriving during the teardown finds
    // no controller in HandleMessage.
    m_controller.reset();
}

bool HostWindow::OnCreated() {
    if (!Win32Window::OnCreated())
        return false;
    const RECT area = ClientArea();
    m_controller = std::make_unique<engine::EngineViewController>(
        area.right - area.left, area.bottom - area.top, m_project);
    engine::UiEngine* engine = m_controller->engine();
    engine::EngineView* view = m_controller->view();
    if (!engine || !view)
        return false;
    RegisterAllPlugins(engine);
    AttachContent(static_cast<HWND>(view->nativeWindow()));
    // Set before the redraw is requested, so that the resulting frame finds the callback.
    engine->SetNextFrameCallback([this] { ShowNativeWindow(); });
    m_controller->ForceRedraw();
    return true;
}

// Can run repeatedly or before any controller exists; resetting an empty pointer does nothing.
void HostWindow::OnDestroyed() {
    m_controller.reset();
}

LRESULT HostWindow::HandleMessage(HWND window, UINT message, WPARAM wparam,
                                  LPARAM lparam) noexcept {
    if (m_controller) {
        std::optional<intptr_t> result = m_controller->HandleTopLevelWindowProc(
            window, message, static_cast<uintptr_t>(wparam), static_cast<intptr_t>(lparam));
        // An engine result ends the handling here, even for WM_FONTCHANGE.
        if (result)
            return static_cast<LRESULT>(*result);
    }
    if (message == WM_FONTCHANGE && m_controller)
        m_controller->engine()->ReloadSystemFonts();
    return Win32Window::HandleMessage(window, message, wparam, lparam);
}
