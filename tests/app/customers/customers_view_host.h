/*
 * Ties the shared screen host to the customers view: a test first creates the host from the view's
 * QML file, then passes that host to screenOf() to reach the screen behind it.
 */
#pragma once

// CustomersScreenView in the shared screen host.

#include "customers/customers_screen.h"
#include "support/screen_view_host.h"

namespace customerstest {

inline std::unique_ptr<QQuickItem> createCustomersHost(QQmlEngine& engine, QQuickWindow& window,
                                                       QString* errors) {
    return testsupport::createScreenHost(engine, window, QStringLiteral("CustomersScreenView.qml"),
                                         errors);
}

inline ostrel::CustomersScreen* screenOf(QQuickItem* host) {
    return testsupport::hostedScreen<ostrel::CustomersScreen>(host);
}

}  // namespace customerstest
