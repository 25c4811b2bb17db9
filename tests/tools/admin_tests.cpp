// ostrel-admin end to end: accounts made through the client API, the command run as its own
// process on the same database file, its effect read back through the client API.

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cloud/auth.h"
#include "cloud/embedded/embedded_backend.h"
#include "cloud/firestore.h"
#include "support/await.h"

using cloud::embedded::EmbeddedBackend;
using cloud::embedded::EmbeddedOptions;
using testsupport::await;

namespace {

// Runs the admin program as a child process on a database prepared in the test process, then
// checks its exit code, its output and the data it left. createAccount() fills the database and
// lets go of it, admin() runs the command to its end, and owners() opens the file afresh to read
// the outcome. The processes share just the database file and the environment, so each helper that
// opens a backend drops it before returning.
struct Result {
    int exitCode = -1;
    QString out;
    QString err;
};

class AdminTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString dbPath() const { return m_dir.filePath("backend.sqlite3"); }

    std::shared_ptr<EmbeddedBackend> openBackend(const QString& path) {
        EmbeddedOptions o;
        o.databasePath = path.toStdString();
        // The cheapest hashing keeps account creation quick; these tests do not depend on the
        // strength of the hash.
        o.passwordHashCost = cloud::embedded::PasswordHashCost::Minimal;
        // Milliseconds times 1000, so the clock counts in microseconds. The fixed instant is
        // 2023-11-14T22:13:20.123Z, which the outbox test expects in its rows.
        o.clock = [] { return int64_t{1'700'000'000'123} * 1000; };
        return EmbeddedBackend::open(std::move(o));
    }

    // Makes an account through the client API and closes the database again.
    std::string createAccount(const QString& path, const std::string& email,
                              const std::string& password, int resetRequests = 0) {
        // A local owner, as is `auth` below: both are gone on return, before the command opens the
        // same file.
        auto backend = openBackend(path);
        cloud::Auth auth(backend->services().auth);
        const auto user = await(auth.createUserWithEmailAndPassword(email, password));
        // Each request leaves one row in the outbox, so a count of 2 later lists as ids 1 and 2.
        for (int i = 0; i < resetRequests; ++i)
            await(auth.sendPasswordResetEmail(email));
        return user.uid();
    }

    Result admin(const QStringList& args,
                 const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
        QProcess p;
        // Applies to the child alone; the environment of the test process stays as it is.
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(OSTREL_ADMIN_EXE), args);
        Result r;
        // A command that hangs is killed and then waited for, so that the QProcess is not
        // destroyed with its child still running. The result keeps exit code -1, which matches
        // none of the codes the tests expect.
        if (!p.waitForFinished(30'000)) {
            p.kill();
            p.waitForFinished(5'000);
            ADD_FAILURE() << "ostrel-admin did not finish: " << args.join(' ').toStdString();
            return r;
        }
        // After a crash exitCode() has no valid meaning, so a crash is reported as -1 too.
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    // The platformOwners documents, read through the document API.
    std::vector<std::pair<std::string, cloud::Map>> owners(const QString& path) {
        auto backend = openBackend(path);
        cloud::Firestore db(backend->services().documents);
        std::vector<std::pair<std::string, cloud::Map>> out;
        const auto snapshot = await(db.collection("platformOwners").get());
        for (const auto& doc : snapshot.docs())
            out.emplace_back(doc.id(), doc.data());
        return out;
    }

    QTemporaryDir m_dir;
};

TEST_F(AdminTest, PlatformOwnerByEmailOrUidMarksThatAccount) {
    const auto first = createAccount(dbPath(), "Owner@Example.com", "owner-secret");
    const auto second = createAccount(dbPath(), "second@example.com", "second-secret");

    // The address is padded and in another case than at sign-up. The command trims the blanks, and
    // the account lookup has to ignore case.
    const auto byEmail =
        admin({"--db", dbPath(), "platform-owner", "--email", "  OWNER@example.COM "});
    EXPECT_EQ(byEmail.exitCode, 0) << byEmail.err.toStdString();
    EXPECT_TRUE(byEmail.out.contains(QString::fromStdString(first))) << byEmail.out.toStdString();
    {
        const auto docs = owners(dbPath());
        ASSERT_EQ(docs.size(), 1u);
        EXPECT_EQ(docs[0].first, first);
        // Comparing the whole map also shows that the document has no field besides `role`.
        EXPECT_EQ(docs[0].second, (cloud::Map{{"role", "platform_owner"}}));
    }

    // Covers the `--name=value` form, with `--db` placed after the command this time.
    const auto byUid =
        admin({"platform-owner", "--uid=" + QString::fromStdString(second), "--db=" + dbPath()});
    EXPECT_EQ(byUid.exitCode, 0) << byUid.err.toStdString();
    const auto docs = owners(dbPath());
    ASSERT_EQ(docs.size(), 2u);
    // Accepts the documents in either order. Finding both shows that marking the second account
    // left the first one marked.
    for (const auto& [uid, data] : docs) {
        EXPECT_TRUE(uid == first || uid == second) << uid;
        EXPECT_EQ(data.get("role"), cloud::Value("platform_owner"));
    }
}

TEST_F(AdminTest, FailuresExitWithOneAndWriteNothing) {
    createAccount(dbPath(), "someone@example.com", "secret1");
    {
        // An ordinary file with content that is no database: it passes the command's check for a
        // file and fails when the backend opens it. The block closes it before the command runs.
        QFile notes(m_dir.filePath("notes.txt"));
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write(QByteArray(4096, 'n'));
    }
    // The first two cases fail inside the running command, the absent path and the folder fail the
    // file check, and notes.txt fails at opening. All of them must end with the same code and
    // message prefix.
    const std::vector<std::pair<const char*, QStringList>> cases = {
        {"unknown email", {"--db", dbPath(), "platform-owner", "--email", "nobody@example.com"}},
        {"uid that is no id", {"--db", dbPath(), "platform-owner", "--uid", "a/b"}},
        {"missing database", {"--db", m_dir.filePath("absent.sqlite3"), "reset-outbox"}},
        {"a folder", {"--db", m_dir.path(), "reset-outbox"}},
        {"not a database", {"--db", m_dir.filePath("notes.txt"), "reset-outbox"}},
    };
    for (const auto& [what, args] : cases) {
        SCOPED_TRACE(what);
        const auto r = admin(args);
        EXPECT_EQ(r.exitCode, 1) << r.out.toStdString();
        EXPECT_TRUE(r.err.startsWith("ostrel-admin: ")) << r.err.toStdString();
    }
    // Opening a backend could create the file, so this shows that the path was turned down before
    // that.
    EXPECT_FALSE(QFile::exists(m_dir.filePath("absent.sqlite3")));
    EXPECT_TRUE(owners(dbPath()).empty());
}

TEST_F(AdminTest, BadCommandLinesExitWithTwoAndTheUsage) {
    const std::vector<QStringList> cases = {
        {},
        {"frobnicate"},
        {"platform-owner"},
        {"platform-owner", "--uid", "u1", "--email", "a@example.com"},
        {"platform-owner", "--uid"},
        {"platform-owner", "--uid", "--email", "a@example.com"},
        {"platform-owner", "--uid", ""},
        {"platform-owner", "--uid", "u1", "--uid", "u2"},
        {"reset-outbox", "--uid", "u1"},
        {"reset-outbox", "extra"},
        {"--db"},
        {"--verbose", "reset-outbox"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const auto r = admin(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains("Usage: ostrel-admin")) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
    // Help that was asked for is a success and goes to standard output, unlike the usage text
    // after a mistake.
    const auto help = admin({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("reset-outbox"));
}

TEST_F(AdminTest, ResetOutboxListsRequestsFromTheDefaultDatabaseWithoutSecrets) {
    // Without --db the command uses the per-user database, which follows OSTREL_DATA_DIR.
    const QString dataDir = m_dir.filePath("data");
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("OSTREL_DATA_DIR", dataDir);
    const QByteArray saved = qgetenv("OSTREL_DATA_DIR");
    qputenv("OSTREL_DATA_DIR", dataDir.toUtf8());
    // The path is worked out in this process, so the variable must hold the same folder here as in
    // `env`; otherwise the account would go into a database the command does not open.
    const QString defaultPath = QString::fromStdString(cloud::embedded::defaultDatabasePath());
    qputenv("OSTREL_DATA_DIR", saved);

    const auto empty = admin({"reset-outbox"}, env);
    EXPECT_EQ(empty.exitCode, 1) << "no database yet";

    const auto uid = createAccount(defaultPath, "Forgetful@example.com", "hunter2-secret", 2);
    const auto r = admin({"reset-outbox"}, env);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    // One heading and two requests make three lines.
    ASSERT_EQ(lines.size(), 3) << r.out.toStdString();
    EXPECT_EQ(lines[0], "id\trequested\temail\tuid");
    const QString row =
        "\t2023-11-14T22:13:20.123Z\tforgetful@example.com\t" + QString::fromStdString(uid);
    EXPECT_EQ(lines[1], "1" + row);
    EXPECT_EQ(lines[2], "2" + row);
    // Neither the password nor a hash, which would carry its algorithm's name, may show up in the
    // listing.
    EXPECT_FALSE(r.out.contains("hunter2"));
    EXPECT_FALSE(r.out.contains("argon2"));
}

}  // namespace
