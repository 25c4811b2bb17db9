#pragma once

// A fresh preferences store per test, and a way to make the store unreadable.

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include <prefs/preferences.h>

#include "support/await.h"

namespace roottest {

// Sets an environment variable for the lifetime of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value) : m_name(name) {
        if (qEnvironmentVariableIsSet(name))
            m_previous = qgetenv(name);
        qputenv(name, value);
    }
    ~ScopedEnv() {
        if (m_previous)
            qputenv(m_name, *m_previous);
        else
            qunsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<QByteArray> m_previous;
};

class PreferencesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        store = prefs::Preferences::openForTesting(dir.filePath("preferences.json"));
        prefs::Preferences::setInstanceForTesting(store);
    }
    void TearDown() override { prefs::Preferences::resetInstanceForTesting(); }

    // From now on the shared store cannot be read: its file is a folder.
    void makeStoreUnreadable() {
        ASSERT_TRUE(QDir(broken.path()).mkpath("preferences.json"));
        brokenEnv = std::make_unique<ScopedEnv>("OSTREL_DATA_DIR", broken.path().toUtf8());
        prefs::Preferences::resetInstanceForTesting();
    }

    // From now on every write to the shared store fails (its folder lies under a file).
    void makeStoreUnwritable() {
        QFile blocker(dir.filePath("blocker"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        store = prefs::Preferences::openForTesting(dir.filePath("blocker/preferences.json"));
        prefs::Preferences::setInstanceForTesting(store);
    }

    QTemporaryDir dir;
    QTemporaryDir broken;
    std::shared_ptr<prefs::Preferences> store;
    std::unique_ptr<ScopedEnv> brokenEnv;
};

}  // namespace roottest
