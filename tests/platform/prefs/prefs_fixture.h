#pragma once

// Shared pieces of the preferences tests: a temporary data folder per test, file helpers and
// a capture of warnings.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "prefs/preferences.h"

namespace prefstest {

using Json = nlohmann::ordered_json;

// Sets (or, with nullopt, unsets) an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<QByteArray> value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {
        if (value) {
            qputenv(name, *value);
        } else {
            qunsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (m_had) {
            qputenv(m_name, m_old);
        } else {
            qunsetenv(m_name);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

inline void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << file.errorString().toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

inline QByteArray readBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
    return file.readAll();
}

inline Json readJson(const QString& path) {
    const QByteArray bytes = readBytes(path);
    return Json::parse(bytes.constData(), bytes.constData() + bytes.size());
}

// Collects warnings while it lives (and still lets them through to the console).
class WarningCapture {
public:
    WarningCapture() {
        s_warnings.clear();
        s_previous = qInstallMessageHandler(&handle);
    }
    ~WarningCapture() { qInstallMessageHandler(s_previous); }
    const QStringList& warnings() const { return s_warnings; }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (type == QtWarningMsg)
            s_warnings << text;
        if (s_previous)
            s_previous(type, context, text);
    }
    static inline QStringList s_warnings;
    static inline QtMessageHandler s_previous = nullptr;
};

// Every test gets its own data folder, also as OSTREL_DATA_DIR, and no process-wide store.
class PrefsFixture : public ::testing::Test {
protected:
    PrefsFixture() : m_env("OSTREL_DATA_DIR", m_dir.path().toUtf8()) {}

    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        prefs::Preferences::resetInstanceForTesting();
    }
    void TearDown() override { prefs::Preferences::resetInstanceForTesting(); }

    QString folder() const { return m_dir.path(); }
    QString filePath() const { return m_dir.filePath(QStringLiteral("preferences.json")); }
    std::shared_ptr<prefs::Preferences> open() const {
        return prefs::Preferences::openForTesting(filePath());
    }

private:
    QTemporaryDir m_dir;
    ScopedEnv m_env;
};

}  // namespace prefstest
