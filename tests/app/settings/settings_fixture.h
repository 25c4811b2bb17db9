#pragma once

// A settings page over a fresh embedded backend (installed as the default app), its own
// preferences file, a scripted image picker and the messages it shows recorded.

#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <string>

#include <cloud/app.h>
#include <picker/scripted_picker.h>
#include <prefs/preferences.h>

#include "service_fixture.h"
#include "settings/settings_screen.h"
#include "support/await.h"

namespace settingstest {

inline constexpr const char* kCompany = "c1";

class SettingsFixture : public testsupport::ServiceFixture {
protected:
    SettingsFixture() {
        cloud::App::initializeDefault(cloud::AppOptions{}, backend->services());
        store = prefs::Preferences::openForTesting(dir.filePath("preferences.json"));
        prefs::Preferences::setInstanceForTesting(store);
        picker = std::make_shared<picker::ScriptedImagePicker>();
    }
    ~SettingsFixture() override {
        prefs::Preferences::resetInstanceForTesting();
        cloud::App::resetDefault();
    }

    // Signs in an account of `role` in company c1 (no company when `company` is empty).
    std::string member(const std::string& role, const std::string& company = kCompany) {
        uid = signIn(role + "@example.com");
        cloud::Map profile{{"role", role}};
        if (!company.empty())
            profile.set("companyId", company);
        setProfile(std::move(profile));
        return uid;
    }

    ostrel::shell::Services shell_services() const {
        ostrel::shell::Services services;
        services.db = db;
        services.auth = auth;
        services.storage = cloud::Storage(backend->services().storage);
        services.picker = picker;
        auto* log = const_cast<QStringList*>(&shown);
        services.showMessage = [log](const QString& text) { log->append(text); };
        return services;
    }

    std::unique_ptr<ostrel::SettingsScreen> open(const QString& role = "owner") {
        auto screen = std::make_unique<ostrel::SettingsScreen>(shell_services());
        screen->setRole(role);
        return screen;
    }

    std::string text(const std::string& key) const { return store->getString(key).value_or("<absent>"); }

    QTemporaryDir dir;
    std::shared_ptr<prefs::Preferences> store;
    std::shared_ptr<picker::ScriptedImagePicker> picker;
    std::string uid;
    QStringList shown;
};

}  // namespace settingstest
