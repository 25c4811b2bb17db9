// Where the program's per-user data lives.

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <optional>
#include <stdexcept>

#include <gtest/gtest.h>

#include "prefs/app_data.h"
#include "prefs_fixture.h"

using prefstest::ScopedEnv;

namespace {

TEST(AppDataFolderTest, OverrideReplacesTheFolderWholesaleWithoutCreatingIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The space and the non-ASCII letters show that the variable is read as UTF-8 and used without
    // further splitting or escaping.
    const QString wanted = dir.filePath(QStringLiteral("with space/ünï"));
    ScopedEnv env("OSTREL_DATA_DIR", wanted.toUtf8());
    EXPECT_EQ(prefs::applicationDataFolder(), wanted);
    // Asking for the folder must not touch the disk; creating it is left to
    // ensureApplicationDataFolder.
    EXPECT_FALSE(QFileInfo::exists(wanted));
}

#ifndef Q_OS_WIN
TEST(AppDataFolderTest, WithoutOverrideIsCompanyThenProductInGenericData) {
    const QString expected = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                             QStringLiteral("/OSTREL DEDIDO DORA/THE VORNAK");
    // An empty variable must count as unset; taken literally it would give an empty path.
    for (const std::optional<QByteArray>& value :
         {std::optional<QByteArray>(), std::optional<QByteArray>("")}) {
        ScopedEnv env("OSTREL_DATA_DIR", value);
        EXPECT_EQ(prefs::applicationDataFolder(), expected) << (value ? "empty" : "unset");
    }
}
#endif

TEST(AppDataFolderTest, EnsureCreatesMissingFolders) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // None of the three levels exists yet, so the parents have to be created too.
    const QString wanted = dir.filePath(QStringLiteral("a/b/c"));
    ScopedEnv env("OSTREL_DATA_DIR", wanted.toUtf8());
    EXPECT_EQ(prefs::ensureApplicationDataFolder(), wanted);
    EXPECT_TRUE(QFileInfo(wanted).isDir());
    EXPECT_EQ(prefs::ensureApplicationDataFolder(), wanted);  // already there is fine
}

TEST(AppDataFolderTest, EnsureFailsClearlyWhenAFileIsInTheWay) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    prefstest::writeBytes(blocker, "x");
    // Two ways to be blocked: the wanted path is itself a file, or its parent is one. In both the
    // error must name the wanted path, not just the obstacle.
    for (const QString& wanted : {blocker, blocker + QStringLiteral("/sub")}) {
        ScopedEnv env("OSTREL_DATA_DIR", wanted.toUtf8());
        try {
            prefs::ensureApplicationDataFolder();
            // Reached only if nothing was thrown. An exception of another type is not caught here
            // and fails the test as well.
            ADD_FAILURE() << "no error for " << wanted.toStdString();
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(wanted.toStdString()), std::string::npos)
                << e.what();
        }
    }
}

}  // namespace
