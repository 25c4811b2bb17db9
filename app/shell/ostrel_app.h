#pragma once

// The state of the application root: the theme mode and accent colour read from the local
// preferences, and whether they have been read. Until then the root shows only a progress page.
// Registered for QML as OstrelAppState (the view itself is OstrelApp.qml).

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>

#include <qcoro/qcorotask.h>

#include "services/theme_service.h"

namespace ostrel {

class OstrelApp : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(OstrelAppState)
    // Values of ThemeSettingsScope.Mode (System, Light, Dark).
    Q_PROPERTY(int themeMode READ qmlThemeMode NOTIFY themeModeChanged)
    Q_PROPERTY(QColor accentColor READ accentColor NOTIFY accentColorChanged)
    Q_PROPERTY(bool settingsLoaded READ settingsLoaded NOTIFY settingsLoadedChanged)
    // The brightness in force: the mode, or for "system" the operating system's setting.
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)

public:
    // Starts reading the stored theme at once; nobody awaits it.
    explicit OstrelApp(QObject* parent = nullptr);
    ~OstrelApp() override;

    ThemeMode themeMode() const { return m_themeMode; }
    QColor accentColor() const { return m_accentColor; }
    bool settingsLoaded() const { return m_settingsLoaded; }
    bool dark() const;

    // Applies the change at once, then stores it; completes when stored. When storing fails
    // the change stays in force for this run and the call fails with the store's error.
    [[nodiscard]] QCoro::Task<void> changeThemeMode(ThemeMode mode);
    [[nodiscard]] QCoro::Task<void> changeAccentColor(QColor color);

    // Whether the operating system asks for dark colours (its palette's window colour is dark).
    static bool systemPrefersDark();

signals:
    void themeModeChanged();
    void accentColorChanged();
    void settingsLoadedChanged();
    void darkChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<void> _loadSettings();
    int qmlThemeMode() const { return static_cast<int>(m_themeMode); }
    void setTheme(ThemeMode mode, QColor color);

    ThemeMode m_themeMode = ThemeMode::system;
    QColor m_accentColor = QColor::fromRgba(ThemeService::kDefaultAccentColor);
    bool m_settingsLoaded = false;
    bool m_systemDark = false;
};

}  // namespace ostrel
