#pragma once

// The application library's side of the engine: the binding to the engine that loaded it.

#include <QUrl>
#include <QtGlobal>

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"

class QQmlEngine;

namespace engine {

class ENGINE_API AppBinding {
public:
    AppBinding(const AppBinding&) = delete;
    AppBinding& operator=(const AppBinding&) = delete;

    // The binding of the engine that is running this library's code. Throws std::logic_error
    // when no engine runs. The reference is valid while that engine lives.
    static AppBinding& ensureInitialized();

    QQmlEngine& qmlEngine();

    // Creates the root component and places it in the window, filling it. On a QML error the
    // errors are printed and the window keeps what it showed before (never half a root).
    void runApp(const QUrl& rootQml);

    // A service the host published on the named plugin registrar, or nullptr.
    template <class T>
    std::shared_ptr<T> plugin(const std::string& registrationName) {
        return uiEngine().service<T>(registrationName);
    }

    // The host's launch arguments, without the program name.
    const std::vector<std::string>& arguments() const;

private:
    friend class EngineCore;
    explicit AppBinding(EngineCore& core) : m_core(core) {}
    UiEngine& uiEngine();

    EngineCore& m_core;
};

namespace detail {
// Reports an exception that escaped the application's entry function (`what` may be null).
ENGINE_API void reportEntryFailure(const char* what) noexcept;
}  // namespace detail

}  // namespace engine

// Exports `fn` (a function taking nothing) as the application library's default entry point.
// Nothing thrown by `fn` crosses into the engine's event loop.
#define ENGINE_APP_ENTRY_POINT(fn)                          \
    extern "C" Q_DECL_EXPORT void ostrel_engine_entry() {   \
        try {                                               \
            fn();                                           \
        } catch (const std::exception& e) {                 \
            ::engine::detail::reportEntryFailure(e.what()); \
        } catch (...) {                                     \
            ::engine::detail::reportEntryFailure(nullptr);  \
        }                                                   \
    }
