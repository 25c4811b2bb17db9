/*
 * Holds the theme mode and accent colour in force and combines the mode with the system's
 * brightness into dark(). The constructor starts a detached load of the stored values. That load
 * and both change calls go through setTheme, which emits only the signals whose value changed.
 * Palette changes of the application reach eventFilter, which refreshes the system's brightness.
 */
#include "ostrel_app.h"

#include <QDebug>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QPointer>

#include "async/async.h"

namespace ostrel {

OstrelApp::OstrelApp(QObject* parent) : QObject(parent), m_systemDark(systemPrefersDark()) {
    // The operating system's light/dark switch arrives as an application palette change.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
    async::startDetached(_loadSettings());
}

OstrelApp::~OstrelApp() = default;

bool OstrelApp::systemPrefersDark() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

bool OstrelApp::dark() const {
    switch (m_themeMode) {
        case ThemeMode::dark:
            return true;
        case ThemeMode::light:
            return false;
        case ThemeMode::system:
            break;
    }
    return m_systemDark;
}

bool OstrelApp::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ApplicationPaletteChange &&
        watched == QCoreApplication::instance()) {
        // Under a fixed mode the new system brightness is kept without a signal: in light mode
        // dark() is false before and after, yet a later switch to system uses the fresh value.
        const bool before = dark();
        m_systemDark = systemPrefersDark();
        if (dark() != before)
            emit darkChanged();
    }
    return QObject::eventFilter(watched, event);
}

QCoro::Task<void> OstrelApp::_loadSettings() {
    // Nobody owns the detached load, so the object may be destroyed at any suspension; self is
    // checked before a member is touched again.
    QPointer<OstrelApp> self(this);
    // The first frame is always the progress page, even when the store answers at once.
    co_await async::nextTick();
    if (!self)
        co_return;
    ThemeMode mode = ThemeMode::system;
    ArgbColor color = ThemeService::kDefaultAccentColor;
    try {
        mode = co_await ThemeService::loadThemeMode();
        color = co_await ThemeService::loadAccentColor();
    } catch (const std::exception& e) {
        // An unreadable store must not keep the progress page up for ever: the defaults apply
        // for this run.
        qWarning().noquote() << "Could not read the theme preferences, using the defaults:"
                             << e.what();
        // The mode may have been read before the colour failed, so both are reset rather than
        // mixed.
        mode = ThemeMode::system;
        color = ThemeService::kDefaultAccentColor;
    }
    if (!self)
        co_return;
    // Applied before the flag is raised, so handlers of settingsLoadedChanged already see the
    // loaded theme.
    setTheme(mode, QColor::fromRgba(color));
    m_settingsLoaded = true;
    emit settingsLoadedChanged();
}

void OstrelApp::setTheme(ThemeMode mode, QColor color) {
    // Taken before the members change: going from system on a dark desktop to dark mode emits
    // themeModeChanged but not darkChanged.
    const bool wasDark = dark();
    if (mode != m_themeMode) {
        m_themeMode = mode;
        emit themeModeChanged();
    }
    if (color != m_accentColor) {
        m_accentColor = color;
        emit accentColorChanged();
    }
    if (dark() != wasDark)
        emit darkChanged();
}

QCoro::Task<void> OstrelApp::changeThemeMode(ThemeMode mode) {
    setTheme(mode, m_accentColor);
    co_await ThemeService::saveThemeMode(mode);
}

QCoro::Task<void> OstrelApp::changeAccentColor(QColor color) {
    setTheme(m_themeMode, color);
    co_await ThemeService::saveAccentColor(color.rgba());
}

}  // namespace ostrel
