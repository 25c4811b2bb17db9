#pragma once

#include <QPoint>
#include <QSize>
#include <QString>

#include <memory>

#include "engine/engine.h"

class QWindow;

// The program's one top-level window: the engine's view, shown once the application's first
// frame is ready, so it is never seen empty.
class HostWindow {
public:
    explicit HostWindow(engine::EngineProject project);
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    // Starts the engine, registers the plugins and places the still hidden window; origin and
    // size are logical pixels. False when the engine cannot start (the reason is on stderr).
    bool create(const QString& title, QPoint origin, QSize size);

    // The window, or null before a successful create().
    QWindow* window() const;

private:
    engine::EngineProject m_project;
    std::unique_ptr<engine::EngineViewController> m_controller;
};
