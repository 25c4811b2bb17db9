/*
 * Creates the engine at the requested size, registers the plugins, then prepares the window and
 * requests the frame whose callback shows it. The controller stays in m_controller; when starting
 * fails it is reset, so window() returns null.
 */
#include "host_window.h"

#include <QPointer>
#include <QWindow>

#include <utility>

#include "plugins.h"

HostWindow::HostWindow(engine::EngineProject project) : m_project(std::move(project)) {}

HostWindow::~HostWindow() = default;

bool HostWindow::create(const QString& title, QPoint origin, QSize size) {
    // Qt sizes a window by its client area, so the client size is the requested size.
    m_controller =
        std::make_unique<engine::EngineViewController>(size.width(), size.height(), m_project);
    engine::UiEngine* engine = m_controller->engine();
    engine::EngineView* view = m_controller->view();
    if (!engine || !view) {
        m_controller.reset();
        return false;
    }
    RegisterAllPlugins(engine);

    QPointer<QWindow> window = static_cast<QWindow*>(view->nativeWindow());
    window->setTitle(title);
    window->setFramePosition(origin);
    // The QPointer becomes null if the window is destroyed before the frame arrives, and the
    // callback then does nothing.
    engine->SetNextFrameCallback([window] {
        if (window)
            window->show();
    });
    // Comes after the callback is set, so the frame requested here can trigger it.
    m_controller->ForceRedraw();
    return true;
}

QWindow* HostWindow::window() const {
    engine::EngineView* view = m_controller ? m_controller->view() : nullptr;
    return view ? static_cast<QWindow*>(view->nativeWindow()) : nullptr;
}
