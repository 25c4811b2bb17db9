/*
 * Loads the screen's QML file into a window the test supplies and reaches the C++ screen behind
 * it; the item that createActivityLogHost returns is what screenOf needs to drive the screen
 * directly.
 */
#pragma once

// ActivityLogScreenView in the shared screen host.

#include "activity/activity_log_screen.h"
#include "support/screen_view_host.h"

namespace activitylogtest {

inline std::unique_ptr<QQuickItem> createActivityLogHost(QQmlEngine& engine, QQuickWindow& window,
                                                         QString* errors) {
    return testsupport::createScreenHost(engine, window,
                                         QStringLiteral("ActivityLogScreenView.qml"), errors);
}

inline ostrel::ActivityLogScreen* screenOf(QQuickItem* host) {
    return testsupport::hostedScreen<ostrel::ActivityLogScreen>(host);
}

}  // namespace activitylogtest
