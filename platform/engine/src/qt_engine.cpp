// The public engine classes on top of the Qt engine core.
#include <QDebug>
#include <QQuickWindow>
#include <QWindow>

#include <stdexcept>

#include "engine/app_binding.h"
#include "engine/engine.h"
#include "engine_core.h"

namespace engine {

void UiEngine::ReloadSystemFonts() {
    // Qt reads the system fonts once per process and offers no public way to read them again;
    // there is no font-change notice on this platform to react to either.
}

void* EngineView::nativeWindow() const {
#if defined(_WIN32)
    // The Win32 host adopts the view's native window as its content.
    return reinterpret_cast<void*>(m_core.window().winId());
#else
    return static_cast<QWindow*>(&m_core.window());
#endif
}

std::optional<intptr_t> EngineViewController::HandleTopLevelWindowProc(void*, unsigned, uintptr_t,
                                                                       intptr_t) {
    return std::nullopt;  // Qt delivers the window's events to the view itself
}

AppBinding& AppBinding::ensureInitialized() {
    EngineCore* core = EngineCore::current();
    if (!core)
        throw std::logic_error("no UI engine is running this application code");
    return core->binding();
}

QQmlEngine& AppBinding::qmlEngine() {
    return m_core.qmlEngine();
}

void AppBinding::runApp(const QUrl& rootQml) {
    m_core.runApp(rootQml);
}

const std::vector<std::string>& AppBinding::arguments() const {
    return m_core.arguments();
}

UiEngine& AppBinding::uiEngine() {
    return m_core.uiEngine();
}

namespace detail {
void reportEntryFailure(const char* what) noexcept {
    qCritical().noquote() << "UI engine: the application's entry point failed:"
                          << (what ? what : "unknown error");
}
}  // namespace detail

}  // namespace engine
