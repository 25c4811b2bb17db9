// The view offscreen: it loads and opens every dialog without a QML warning.
#include <QQmlEngine>
#include <QQuickWindow>
#include <QStringList>

#include <gtest/gtest.h>

#include "settings_fixture.h"
#include "settings_view_host.h"

namespace {

// A Qt message handler is a plain function without an object, so the running test's list is
// reached through this pointer. It is null while no fixture lives.
QStringList* g_warnings = nullptr;
void recordWarnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
    // Keeps warnings and worse; debug and info texts are dropped.
    if (g_warnings && type != QtDebugMsg && type != QtInfoMsg)
        g_warnings->append(text);
}

class SettingsViewTest : public settingstest::SettingsFixture {
protected:
    SettingsViewTest() {
        // The list is set before the handler goes in, and the destructor takes the handler out
        // before it clears the pointer.
        g_warnings = &warnings;
        m_previous = qInstallMessageHandler(&recordWarnings);
    }
    ~SettingsViewTest() override {
        qInstallMessageHandler(m_previous);
        g_warnings = nullptr;
    }
    QStringList warnings;

private:
    QtMessageHandler m_previous = nullptr;
};

TEST_F(SettingsViewTest, LoadsAndOpensEveryDialogWithoutWarnings) {
    member("owner");
    // Engine and window are declared before the host, so the page is destroyed first.
    QQmlEngine engine;
    QQuickWindow window;
    window.resize(1000, 700);
    QString errors;
    auto host = settingstest::createSettingsHost(engine, window, &errors);
    ASSERT_TRUE(host) << errors.toStdString();
    window.show();
    auto* screen = settingstest::screenOf(host.get());
    ASSERT_TRUE(screen) << warnings.join("\n").toStdString();
    testsupport::drainEvents();
    auto* list = host->findChild<QObject*>("settingsList");
    ASSERT_TRUE(list);
    // One entry for each card an owner sees.
    EXPECT_EQ(list->property("count").toInt(), 10);

    screen->_showBusinessInformation();
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen->businessDialog()["open"].toBool(); }));
    // Runs the event loop while the dialog is open, so that warnings from its bindings are
    // recorded before it closes.
    testsupport::drainEvents();
    screen->closeBusinessInformation();
    screen->_showThemeSettings();
    testsupport::drainEvents();
    screen->closeThemeSettings();
    screen->_showCurrencySettings();
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen->currencyDialog()["open"].toBool(); }));
    testsupport::drainEvents();
    screen->closeCurrencySettings();
    screen->_showLowStockSettings();
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen->lowStockDialog()["open"].toBool(); }));
    testsupport::drainEvents();
    screen->closeLowStockSettings();
    screen->_showDataManagement();
    ASSERT_TRUE(testsupport::waitUntil([&] { return screen->dataDialogOpen(); }));
    testsupport::drainEvents();
    screen->closeDataManagement();
    screen->_showAboutOstrelApp();
    testsupport::drainEvents();
    screen->closeAbout();
    // Taking the owner role away empties the card list under a live view, which must also pass
    // without a warning.
    screen->setRole("staff");
    testsupport::drainEvents();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

}  // namespace
