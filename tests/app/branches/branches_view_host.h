/*
 * Binds the shared screen host to the branches page: one function loads its view into a window,
 * the other gets the typed screen back from the returned host item.
 */
#pragma once

// BranchesScreenView in the shared screen host.

#include "branches/branches_screen.h"
#include "support/screen_view_host.h"

namespace branchestest {

inline std::unique_ptr<QQuickItem> createBranchesHost(QQmlEngine& engine, QQuickWindow& window,
                                                      QString* errors) {
    return testsupport::createScreenHost(engine, window, QStringLiteral("BranchesScreenView.qml"),
                                         errors);
}

inline ostrel::BranchesScreen* screenOf(QQuickItem* host) {
    return testsupport::hostedScreen<ostrel::BranchesScreen>(host);
}

}  // namespace branchestest
