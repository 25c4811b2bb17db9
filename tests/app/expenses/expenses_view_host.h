/*
 * Puts the expenses page into the shared screen host: one call builds the host in a given window,
 * and the other two take the item it returned to reach the view and its ExpensesScreen.
 */
#pragma once

// ExpensesScreenView in the shared screen host.

#include "expenses/expenses_screen.h"
#include "support/screen_view_host.h"

namespace expensestest {

inline std::unique_ptr<QQuickItem> createExpensesHost(QQmlEngine& engine, QQuickWindow& window,
                                                      QString* errors) {
    return testsupport::createScreenHost(engine, window, QStringLiteral("ExpensesScreenView.qml"),
                                         errors);
}

inline QQuickItem* viewOf(QQuickItem* host) {
    return testsupport::hostedView(host);
}

inline ostrel::ExpensesScreen* screenOf(QQuickItem* host) {
    return testsupport::hostedScreen<ostrel::ExpensesScreen>(host);
}

}  // namespace expensestest
