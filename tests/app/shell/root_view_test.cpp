// The root's views, loaded offscreen: any QML warning fails the test.

#include <QtQml/qqmlextensionplugin.h>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>

#include <memory>

#include <gtest/gtest.h>

#include <cloud/app.h>
#include <cloud/embedded/embedded_backend.h>
#include <connectivity/scripted_monitor.h>

#include "platform/engine/fixture/message_capture.h"
#include "root_fixture.h"
#include "services/connectivity_service.h"
#include "services/theme_service.h"
#include "shell/app_theme.h"
#include "shell/ostrel_app.h"
#include "shell/startup_failure.h"
#include "shell/theme_settings_scope.h"

Q_IMPORT_QML_PLUGIN(Ostrel_AppPlugin)

using connectivity::Kind;
using ostrel::ThemeService;
using testsupport::await;
using testsupport::waitUntil;

namespace {

class RootViewTest : public roottest::PreferencesFixture {
protected:
    void SetUp() override {
        PreferencesFixture::SetUp();
        static const bool styled = [] {
            QQuickStyle::setStyle("Material");
            return true;
        }();
        (void)styled;
        ostrel::ConnectivityService::setMonitorForTesting(monitor);
        // The gate chain below the banner follows the default app's sign-in state.
        cloud::embedded::EmbeddedOptions options;
        options.passwordHashCost = cloud::embedded::PasswordHashCost::Minimal;
        backend = cloud::embedded::EmbeddedBackend::open(options);
        cloud::App::resetDefault();
        cloud::App::initializeDefault({}, backend->services());
        messages = std::make_unique<MessageCapture>();
        // The module's qmldir lies at qrc:/Ostrel/App/, which Qt 6.4 does not search by default.
        engine->addImportPath(QStringLiteral("qrc:/"));
        window.resize(1280, 720);
        window.show();  // layouts update only in a window that renders
    }
    void TearDown() override {
        root.reset();
        engine.reset();
        testsupport::drainEvents();
        EXPECT_FALSE(messages->contains("")) << "QML said:\n" << messages->all().toStdString();
        messages.reset();
        cloud::App::resetDefault();
        ostrel::ConnectivityService::resetForTesting();
        PreferencesFixture::TearDown();
    }

    QQuickItem* load(const char* url) {
        QQmlComponent component(engine.get(), QUrl(QString::fromLatin1(url)));
        EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
        root.reset(qobject_cast<QQuickItem*>(component.create()));
        EXPECT_NE(root, nullptr) << component.errorString().toStdString();
        if (root) {
            root->setParentItem(window.contentItem());
            root->setSize(QSizeF(window.size()));
        }
        return root.get();
    }

    ostrel::OstrelApp* appState() { return root->findChild<ostrel::OstrelApp*>(); }

    template <class T = QQuickItem>
    T* findNamed(const char* name) {
        return root->findChild<T*>(QString::fromLatin1(name));
    }

    ostrel::ThemeSettingsScope* scope() { return root->findChild<ostrel::ThemeSettingsScope*>(); }

    QQuickItem* banner() {
        for (QQuickItem* item : root->findChildren<QQuickItem*>()) {
            if (QString::fromLatin1(item->metaObject()->className())
                    .startsWith("ConnectivityStatusBanner"))
                return item;
        }
        return nullptr;
    }

    ostrel::AppTheme* theme() {
        return engine->singletonInstance<ostrel::AppTheme*>(
            qmlTypeId("Ostrel.App", 1, 0, "AppTheme"));
    }

    QVariant evaluate(QQuickItem* context, const QString& expression) {
        QQmlExpression expr(qmlContext(context), context, expression);
        QVariant result = expr.evaluate();
        EXPECT_FALSE(expr.hasError()) << expr.error().toString().toStdString();
        return result;
    }

    std::shared_ptr<cloud::embedded::EmbeddedBackend> backend;
    std::shared_ptr<connectivity::ScriptedMonitor> monitor =
        std::make_shared<connectivity::ScriptedMonitor>();
    std::unique_ptr<MessageCapture> messages;
    QQuickWindow window;
    std::unique_ptr<QQmlEngine> engine = std::make_unique<QQmlEngine>();
    std::unique_ptr<QQuickItem> root;
};

TEST_F(RootViewTest, ShowsProgressThenTheHomePageUnderTheTitle) {
    QQuickItem* page = load("qrc:/Ostrel/App/shell/OstrelApp.qml");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->property("title").toString(), "Ostrel Business");
    // Before the preferences are read: the progress page alone, nothing themed.
    EXPECT_EQ(scope(), nullptr);
    auto busy = [&] {
        for (QQuickItem* item : page->findChildren<QQuickItem*>()) {
            if (item->inherits("QQuickBusyIndicator") && item->property("running").toBool() &&
                item->isVisible())
                return true;
        }
        return false;
    };
    EXPECT_TRUE(busy());

    ASSERT_TRUE(waitUntil([&] { return scope() != nullptr; }));
    ASSERT_NE(findNamed("gateChain"), nullptr);
    // The gate chain's own waiting page ends once the sign-in state arrives (signed out here).
    EXPECT_TRUE(waitUntil([&] { return !busy(); }));
    QQuickItem* notice = banner();
    ASSERT_NE(notice, nullptr);
    // Online the banner takes no room: the gates fill the page.
    QQuickItem* gates = findNamed("gateChain");
    EXPECT_EQ(gates->mapToScene({0, 0}).y(), 0);
    EXPECT_EQ(gates->height(), 720);
}

TEST_F(RootViewTest, StartsOfflineWithTheBannerAboveTheGates) {
    monitor->setKinds({Kind::none});
    await(ostrel::ConnectivityService::instance().initialize());
    ASSERT_NE(load("qrc:/Ostrel/App/shell/OstrelApp.qml"), nullptr);
    ASSERT_TRUE(waitUntil([&] { return scope() != nullptr; }));

    QQuickItem* notice = banner();
    ASSERT_NE(notice, nullptr);
    QQuickItem* gates = findNamed("gateChain");
    EXPECT_TRUE(waitUntil([&] { return notice->height() > 0; }));
    EXPECT_GE(gates->mapToScene({0, 0}).y(), notice->mapToScene({0, notice->height()}).y());

    // Back online the banner takes no room: the gates start at the top again.
    monitor->change({Kind::wifi});
    EXPECT_TRUE(waitUntil([&] { return ostrel::ConnectivityService::instance().isOnline(); }));
    EXPECT_TRUE(waitUntil([&] { return gates->mapToScene({0, 0}).y() == 0; }));
    EXPECT_FALSE(notice->isVisible());
}

TEST_F(RootViewTest, StoredDarkThemeAndAccentApplyFromTheFirstThemedFrame) {
    await(store->setString(std::string(ThemeService::kThemeModeKey), "dark"));
    await(store->setInt(std::string(ThemeService::kAccentColorKey), 0xFF009688));
    ASSERT_NE(load("qrc:/Ostrel/App/shell/OstrelApp.qml"), nullptr);
    ASSERT_TRUE(waitUntil([&] { return scope() != nullptr; }));

    EXPECT_TRUE(theme()->dark());
    EXPECT_EQ(theme()->accentColor().rgba(), 0xFF009688u);
    EXPECT_EQ(theme()->colors()->surface(), theme()->darkColors()->surface());
    EXPECT_EQ(scope()->themeMode(), ostrel::ThemeMode::dark);
    // The page below the scope carries the dark scheme's surface.
    QQuickItem* gates = findNamed("gateChain");
    EXPECT_EQ(evaluate(gates, "Material.theme === Material.Dark").toBool(), true);
    EXPECT_EQ(evaluate(gates, "Material.background").value<QColor>().rgba(),
              theme()->darkColors()->surface().rgba());
}

TEST_F(RootViewTest, PagesChangeTheThemeThroughTheScopeFromQml) {
    await(store->setString(std::string(ThemeService::kThemeModeKey), "light"));
    ASSERT_NE(load("qrc:/Ostrel/App/shell/OstrelApp.qml"), nullptr);
    ASSERT_TRUE(waitUntil([&] { return scope() != nullptr; }));
    QQuickItem* gates = findNamed("gateChain");
    const QColor lightPrimary = theme()->colors()->primary();

    evaluate(gates, "ThemeSettingsScope.of(this).onAccentColorChanged('#e91e63')");
    EXPECT_EQ(scope()->accentColor(), QColor("#e91e63"));
    EXPECT_NE(theme()->colors()->primary(), lightPrimary);
    EXPECT_EQ(evaluate(gates, "Material.primary").value<QColor>().rgba(),
              theme()->colors()->primary().rgba());

    evaluate(gates, "ThemeSettingsScope.of(this).onThemeModeChanged(ThemeSettingsScope.Dark)");
    EXPECT_EQ(evaluate(gates, "ThemeSettingsScope.of(this).themeMode === ThemeSettingsScope.Dark")
                  .toBool(),
              true);
    EXPECT_TRUE(theme()->dark());
    EXPECT_TRUE(waitUntil(
        [&] { return store->getString(std::string(ThemeService::kThemeModeKey)) == "dark"; }));
    EXPECT_TRUE(waitUntil([&] {
        return store->getInt(std::string(ThemeService::kAccentColorKey)) ==
               int64_t(QColor("#e91e63").rgba());
    }));
}

TEST_F(RootViewTest, LookupOutsideTheScopeIsAnError) {
    ASSERT_NE(load("qrc:/Ostrel/App/shell/OstrelApp.qml"), nullptr);
    QQmlExpression expr(qmlContext(root.get()), root.get(), "ThemeSettingsScope.of(this)");
    expr.evaluate();
    EXPECT_TRUE(expr.hasError());
    EXPECT_TRUE(expr.error().toString().contains("no ThemeSettingsScope"))
        << expr.error().toString().toStdString();
    ASSERT_TRUE(waitUntil([&] { return scope() != nullptr; }));
}

TEST_F(RootViewTest, StartupFailurePageShowsTheReason) {
    ostrel::StartupFailure::setMessage("The host offers no cloud backend.");
    QQuickItem* page = load("qrc:/Ostrel/App/shell/StartupFailedPage.qml");
    ASSERT_NE(page, nullptr);
    QStringList texts;
    for (QObject* child : page->findChildren<QObject*>()) {
        if (child->metaObject()->indexOfProperty("text") >= 0)
            texts << child->property("text").toString();
    }
    EXPECT_TRUE(texts.contains("Ostrel Business could not start."))
        << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("The host offers no cloud backend."))
        << texts.join('|').toStdString();
}

}  // namespace
