#pragma once

// SettingsScreenView in the shared screen host.

#include "settings/settings_screen.h"
#include "support/screen_view_host.h"

namespace settingstest {

inline std::unique_ptr<QQuickItem> createSettingsHost(QQmlEngine& engine, QQuickWindow& window,
                                                      QString* errors) {
    return testsupport::createScreenHost(engine, window, QStringLiteral("SettingsScreenView.qml"),
                                         errors);
}

// The hosted page, given the role a dashboard would give it.
inline ostrel::SettingsScreen* screenOf(QQuickItem* host, const QString& role = "owner") {
    auto* screen = testsupport::hostedScreen<ostrel::SettingsScreen>(host);
    if (screen)
        screen->setRole(role);
    return screen;
}

}  // namespace settingstest
