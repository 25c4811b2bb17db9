#pragma once

// ReportsScreenView inside a page themed as the dashboard's content area (its background and
// shade), with the bottom message host.

#include "reports/reports_screen.h"
#include "support/screen_view_host.h"

namespace reportstest {

inline std::unique_ptr<QQuickItem> createReportsHost(QQmlEngine& engine, QQuickWindow& window,
                                                     QString* errors) {
    return testsupport::createScreenHost(
        engine, window, QStringLiteral("ReportsScreenView.qml"), errors,
        QStringLiteral("property bool darkTheme: false\n    onDarkThemeChanged: AppTheme.dark = "
                       "darkTheme\n    DashboardBackground { anchors.fill: parent }\n    Rectangle "
                       "{ anchors.fill: parent; color: Qt.rgba(0, 0, 0, 0.18) }"));
}

inline QQuickItem* viewOf(QQuickItem* host) {
    return testsupport::hostedView(host);
}

inline ostrel::ReportsScreen* screenOf(QQuickItem* host) {
    return testsupport::hostedScreen<ostrel::ReportsScreen>(host);
}

}  // namespace reportstest
