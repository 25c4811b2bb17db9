#pragma once

// The Qt engine behind the public classes: a QML engine, the window it draws into, and the
// application library it runs.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app_binding.h"
#include "engine/engine.h"

class QQmlComponent;
class QQmlEngine;
class QQuickItem;
class QQuickWindow;

namespace engine {

class EngineCore {
public:
    using EntryFunction = void (*)();

    // Loads the project's application library and prepares the engine, or prints why it cannot
    // and returns nullptr. The entry point runs on the next event-loop turn.
    static std::unique_ptr<EngineCore> start(int width, int height, const EngineProject& project);
    ~EngineCore();

    // The engine whose application code runs now (the one that ran an entry point last).
    static EngineCore* current();

    UiEngine& uiEngine() { return *m_uiEngine; }
    EngineView& view() { return *m_view; }
    AppBinding& binding() { return *m_binding; }
    QQmlEngine& qmlEngine() { return *m_qml; }
    QQuickWindow& window() { return *m_window; }
    const std::vector<std::string>& arguments() const { return m_arguments; }

    void runApp(const QUrl& rootQml);
    void setNextFrameCallback(std::function<void()> callback);
    void forceRedraw();

private:
    EngineCore(int width, int height, const EngineProject& project, EntryFunction entry);
    void runEntry();
    void finishRunApp(QQmlComponent* component, const QUrl& rootQml);
    void placeRoot(QQuickItem* root);
    void scheduleNextFrame();

    // Receiver of every queued call: deleting the core drops the calls not yet run.
    QObject m_context;
    std::unique_ptr<QQmlEngine> m_qml;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQuickItem> m_root;
    std::unique_ptr<UiEngine> m_uiEngine;
    std::unique_ptr<EngineView> m_view;
    std::unique_ptr<AppBinding> m_binding;
    std::vector<std::string> m_arguments;
    EntryFunction m_entry;
    std::function<void()> m_nextFrame;
    bool m_frameScheduled = false;
};

}  // namespace engine
