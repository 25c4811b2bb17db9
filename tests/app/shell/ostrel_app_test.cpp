// The root's theme state and the scope it hands to the pages beneath it.

#include <QQuickItem>
#include <QSignalSpy>

#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>

#include "root_fixture.h"
#include "services/theme_service.h"
#include "shell/ostrel_app.h"
#include "shell/theme_settings_scope.h"

using ostrel::OstrelApp;
using ostrel::ThemeMode;
using ostrel::ThemeService;
using ostrel::ThemeSettingsScope;
using testsupport::await;
using testsupport::waitUntil;

namespace {

class OstrelAppTest : public roottest::PreferencesFixture {
protected:
    std::unique_ptr<OstrelApp> loadedApp() {
        auto app = std::make_unique<OstrelApp>();
        EXPECT_TRUE(waitUntil([&] { return app->settingsLoaded(); }));
        return app;
    }
};

TEST_F(OstrelAppTest, ShowsProgressUntilTheStoredThemeIsRead) {
    await(store->setString(std::string(ThemeService::kThemeModeKey), "dark"));
    await(store->setInt(std::string(ThemeService::kAccentColorKey), 0xFF009688));

    OstrelApp app;
    QSignalSpy loaded(&app, &OstrelApp::settingsLoadedChanged);
    EXPECT_FALSE(app.settingsLoaded());
    EXPECT_EQ(app.themeMode(), ThemeMode::system);

    ASSERT_TRUE(waitUntil([&] { return app.settingsLoaded(); }));
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_EQ(app.themeMode(), ThemeMode::dark);
    EXPECT_TRUE(app.dark());
    EXPECT_EQ(app.accentColor().rgba(), 0xFF009688u);
}

TEST_F(OstrelAppTest, NothingStoredFollowsTheSystemWithIndigo) {
    auto app = loadedApp();
    EXPECT_EQ(app->themeMode(), ThemeMode::system);
    EXPECT_EQ(app->dark(), OstrelApp::systemPrefersDark());
    EXPECT_EQ(app->accentColor().rgba(), ThemeService::kDefaultAccentColor);
}

TEST_F(OstrelAppTest, UnreadablePreferencesFallBackToTheDefaultsInsteadOfEndlessProgress) {
    makeStoreUnreadable();
    auto app = loadedApp();
    EXPECT_EQ(app->themeMode(), ThemeMode::system);
    EXPECT_EQ(app->accentColor().rgba(), ThemeService::kDefaultAccentColor);
}

TEST_F(OstrelAppTest, ChangesApplyAtOnceAndSurviveARestart) {
    auto app = loadedApp();
    auto storing = app->changeThemeMode(ThemeMode::dark);
    EXPECT_EQ(app->themeMode(), ThemeMode::dark);  // before the store has finished
    EXPECT_TRUE(app->dark());
    await(std::move(storing));

    auto recolour = app->changeAccentColor(QColor::fromRgba(0x80E91E63));
    EXPECT_EQ(app->accentColor().rgba(), 0x80E91E63u);
    await(std::move(recolour));

    OstrelApp restarted;
    ASSERT_TRUE(waitUntil([&] { return restarted.settingsLoaded(); }));
    EXPECT_EQ(restarted.themeMode(), ThemeMode::dark);
    EXPECT_EQ(restarted.accentColor().rgba(), 0x80E91E63u);
}

TEST_F(OstrelAppTest, FailedStoreKeepsTheChangeForThisRunAndReportsTheError) {
    await(store->setString(std::string(ThemeService::kThemeModeKey), "light"));
    auto app = loadedApp();
    makeStoreUnwritable();

    EXPECT_THROW(await(app->changeThemeMode(ThemeMode::dark)), std::runtime_error);
    EXPECT_EQ(app->themeMode(), ThemeMode::dark);
    EXPECT_THROW(await(app->changeAccentColor(QColor(Qt::red))), std::runtime_error);
    EXPECT_EQ(app->accentColor(), QColor(Qt::red));
}

TEST_F(OstrelAppTest, DestroyedBeforeTheThemeIsReadIgnoresTheResult) {
    auto app = std::make_unique<OstrelApp>();
    app.reset();
    testsupport::drainEvents();  // the load finishes with nobody there
    SUCCEED();
}

class ThemeSettingsScopeTest : public OstrelAppTest {};

TEST_F(ThemeSettingsScopeTest, PagesFindTheNearestScopeAbove) {
    QQuickItem outside;
    ThemeSettingsScope outer;
    ThemeSettingsScope inner(&outer);
    QQuickItem page(&inner);
    QQuickItem field(&page);

    EXPECT_EQ(&ThemeSettingsScope::of(&field), &inner);
    EXPECT_EQ(&ThemeSettingsScope::of(&inner), &inner);
    EXPECT_EQ(ThemeSettingsScope::find(&outside), nullptr);
    EXPECT_THROW(ThemeSettingsScope::of(&outside), std::logic_error);
}

TEST_F(ThemeSettingsScopeTest, DependentsUpdateOnlyWhenModeOrColourDiffers) {
    using Values = ThemeSettingsScope::Values;
    const QColor indigo = QColor::fromRgba(0xFF3F51B5);
    const struct {
        Values previous, current;
        bool notify;
    } cases[] = {
        {{ThemeMode::system, indigo}, {ThemeMode::system, QColor(0x3F, 0x51, 0xB5)}, false},
        {{ThemeMode::system, indigo}, {ThemeMode::dark, indigo}, true},
        {{ThemeMode::light, indigo}, {ThemeMode::light, QColor::fromRgba(0xFE3F51B5)}, true},
        {{ThemeMode::light, indigo}, {ThemeMode::light, QColor(Qt::red)}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ThemeSettingsScope::updateShouldNotify(c.previous, c.current), c.notify);

    auto app = loadedApp();
    ThemeSettingsScope scope;
    scope.setRoot(app.get());
    QSignalSpy updated(&scope, &ThemeSettingsScope::updated);
    await(scope.changeAccentColor(app->accentColor()));  // the same colour
    EXPECT_EQ(updated.count(), 0);
    await(scope.changeThemeMode(ThemeMode::dark));
    EXPECT_EQ(updated.count(), 1);
    EXPECT_EQ(scope.themeMode(), ThemeMode::dark);
    await(scope.changeAccentColor(QColor(Qt::darkGreen)));
    EXPECT_EQ(updated.count(), 2);
    EXPECT_EQ(scope.accentColor(), QColor(Qt::darkGreen));
    EXPECT_EQ(await(ThemeService::loadAccentColor()), QColor(Qt::darkGreen).rgba());
}

TEST_F(ThemeSettingsScopeTest, QmlOperationsApplyAtOnceAndStoreInTheBackground) {
    auto app = loadedApp();
    ThemeSettingsScope scope;
    scope.setRoot(app.get());

    scope.onThemeModeChanged(ThemeSettingsScope::Light);
    scope.onAccentColorChanged(QColor(0x00, 0x96, 0x88));
    EXPECT_EQ(scope.themeMode(), ThemeMode::light);
    EXPECT_EQ(scope.accentColor(), QColor(0x00, 0x96, 0x88));
    EXPECT_TRUE(waitUntil(
        [&] { return store->getString(std::string(ThemeService::kThemeModeKey)) == "light"; }));
    EXPECT_TRUE(waitUntil(
        [&] { return store->getInt(std::string(ThemeService::kAccentColorKey)) == 0xFF009688; }));
}

}  // namespace
