/*
 * Seeds a store, signs users in and hands out screens that work on that same store, so a test can
 * act through a screen and then read the documents back. One embedded backend supplies the
 * document store, the sign-in and the default app. Screen actions run asynchronously: settle waits
 * for a screen's work, and reading messages drains the event loop first. The message queue is a
 * process-wide singleton, so the fixture empties it before and after each test and drops its
 * connection before it goes away.
 */
#pragma once

// A company users screen over a fresh embedded backend (also the default app), with a local
// preferences store of its own and the transient messages it shows recorded.

#include <QObject>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include <cloud/app.h>
#include <cloud/embedded/embedded_backend.h>
#include <cloud/exception.h>
#include <cloud/firestore.h>

#include "services/local_preferences.h"
#include "support/await.h"
#include "ui/transient_messages.h"
#include "users/company_users_screen.h"

// QString lives in the global namespace, so googletest finds this overload only if it is declared
// there too.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '[' << list.join(" | ").toStdString() << ']';
}

namespace userstest {

inline constexpr const char* kCompany = "c1";
inline constexpr const char* kOwnerEmail = "owner@example.com";

// An in-memory store without files. Tests may fill values directly before a screen reads it.
class MapPreferences : public ostrel::LocalPreferences {
public:
    QCoro::Task<std::optional<std::string>> getString(std::string key) override {
        auto it = values.find(key);
        // A missing key gives no value at all, which a caller can tell apart from a stored empty
        // string.
        if (it == values.end())
            co_return std::nullopt;
        // A copy: QCoro moves from the co_return expression, which would empty the stored value.
        std::optional<std::string> value = it->second;
        co_return value;
    }
    QCoro::Task<void> setString(std::string key, std::string value) override {
        values[key] = value;
        co_return;
    }
    // The change works on a copy that replaces the stored values after it returns. If it throws,
    // nothing is altered, and its own reads already see its earlier writes.
    QCoro::Task<void> edit(std::function<void(Edit&)> change) override {
        struct OnCopy final : Edit {
            std::map<std::string, std::string> values;
            std::optional<std::string> getString(const std::string& key) override {
                auto it = values.find(key);
                return it == values.end() ? std::nullopt : std::optional(it->second);
            }
            void setString(const std::string& key, std::string value) override {
                values[key] = std::move(value);
            }
        } edit;
        edit.values = values;
        change(edit);
        values = std::move(edit.values);
        co_return;
    }
    std::map<std::string, std::string> values;
};

class UsersFixture : public ::testing::Test {
protected:
    // Static because the constructor calls it in its initialiser list, before any member exists.
    static cloud::embedded::EmbeddedOptions options() {
        cloud::embedded::EmbeddedOptions o;
        // The cheapest password hashing keeps account creation and sign-in quick. The tests do
        // both often.
        o.passwordHashCost = cloud::embedded::PasswordHashCost::Minimal;
        return o;
    }

    UsersFixture()
        : backend(cloud::embedded::EmbeddedBackend::open(options())),
          db(backend->services().documents),
          auth(backend->services().auth),
          preferences(std::make_shared<MapPreferences>()) {
        // The default app gets the same services as db and auth, so code that asks for the default
        // app works on the store the test seeds.
        cloud::App::initializeDefault(cloud::AppOptions{}, backend->services());
        auto& messages = ostrel::TransientMessages::instance();
        // Clears what an earlier test left in the queue, before the connection exists, so none of
        // it is recorded as this test's message.
        while (messages.showing())
            messages.dismiss();
        // The lambda captures this, but its context object is the singleton, which outlives the
        // fixture. That is why the connection is kept and cut by hand.
        m_connection = QObject::connect(
            &messages, &ostrel::TransientMessages::currentChanged, &messages, [this] {
                const QString text = ostrel::TransientMessages::instance().current();
                if (!text.isEmpty())
                    shown.append(text);
                // Queued, so the message is dismissed from the event loop and not inside its own
                // change signal. A following message can appear only after that, so events must
                // run before all of them are recorded.
                QMetaObject::invokeMethod(&ostrel::TransientMessages::instance(), "dismiss",
                                          Qt::QueuedConnection);
            });
    }
    // Disconnecting comes first, since the dismissals after it would otherwise still call into
    // this object.
    ~UsersFixture() override {
        QObject::disconnect(m_connection);
        auto& messages = ostrel::TransientMessages::instance();
        while (messages.showing())
            messages.dismiss();
        cloud::App::resetDefault();
    }

    ostrel::gates::Backend handles() const { return ostrel::gates::Backend{db, auth}; }

    // Creates the account and leaves it signed in. An account that exists already is signed in
    // with signInAgain, which uses the same password.
    std::string signIn(const std::string& email) {
        return testsupport::await(auth.createUserWithEmailAndPassword(email, "secret123")).uid();
    }
    void signInAgain(const std::string& email) {
        testsupport::await(auth.signOut());
        testsupport::await(auth.signInWithEmailAndPassword(email, "secret123"));
    }
    // Replaces the whole document. Tests use this to take fields away, for example to leave a
    // company without its name.
    void put(const std::string& path, cloud::Map data) {
        testsupport::await(db.doc(path).set(std::move(data)));
    }
    bool exists(const std::string& path) { return testsupport::await(db.doc(path).get()).exists(); }
    cloud::Map read(const std::string& path) { return testsupport::await(db.doc(path).get()).data(); }
    std::vector<cloud::DocumentSnapshot> all(const std::string& collection) {
        return testsupport::await(db.collection(collection).get()).docs();
    }
    cloud::embedded::Hooks& hooks() { return backend->hooks(); }

    // The signed-in owner of company c1 ("Ade Stores"), its owner member and two branches.
    void seedOwnerCompany(bool withBranches = true) {
        // The owner stays signed in afterwards, and ownerUid is set before the paths and fields
        // below use it.
        ownerUid = signIn(kOwnerEmail);
        put("users/" + ownerUid, {{"companyId", kCompany}, {"role", "owner"}});
        put(std::string("companies/") + kCompany,
            {{"id", kCompany}, {"name", "Ade Stores"}, {"ownerId", ownerUid}});
        put(std::string("companies/") + kCompany + "/members/" + ownerUid,
            {{"userId", ownerUid}, {"name", "Ade"}, {"email", kOwnerEmail}, {"role", "owner"},
             {"status", "active"}});
        if (withBranches) {
            put(std::string("companies/") + kCompany + "/branches/b1", {{"name", "Ikeja"}});
            put(std::string("companies/") + kCompany + "/branches/b2", {{"name", "Yaba"}});
        }
    }
    std::string memberPath(const std::string& id) const {
        return std::string("companies/") + kCompany + "/members/" + id;
    }

    std::unique_ptr<ostrel::CompanyUsersScreen> makeScreen() {
        return std::make_unique<ostrel::CompanyUsersScreen>(handles(), preferences, false);
    }
    // Waits for the first load, so page and rows are ready when the screen is returned.
    std::unique_ptr<ostrel::CompanyUsersScreen> open() {
        auto screen = makeScreen();
        testsupport::await(screen->_loadCompanyUsers());
        return screen;
    }
    // Actions such as submitAddUser return before their writes are done. Without this wait a test
    // would read the store too early.
    static void settle(const ostrel::CompanyUsersScreen& screen) {
        EXPECT_TRUE(testsupport::waitUntil([&] { return screen.runningTasks() == 0; }))
            << "the screen's work did not finish";
    }
    // The pending member with `email` as stored; "" when none.
    std::string memberIdWithEmail(const std::string& email) {
        // Compares the address exactly as stored, without trimming or lower-casing. The type check
        // skips members that have no email.
        for (const auto& doc : all(std::string("companies/") + kCompany + "/members"))
            if (doc.data().get("email").isString() && doc.data().get("email").asString() == email)
                return doc.id();
        return {};
    }

    // Returns everything shown since the fixture was built, oldest first. The list is not cleared
    // between calls.
    QStringList messages() {
        testsupport::drainEvents();
        return shown;
    }
    QString lastMessage() {
        const QStringList all = messages();
        return all.isEmpty() ? QString() : all.back();
    }

    // Must stay declared before db and auth, because members are initialised in this order and
    // both are taken from the backend.
    std::shared_ptr<cloud::embedded::EmbeddedBackend> backend;
    cloud::Firestore db;
    cloud::Auth auth;
    std::shared_ptr<MapPreferences> preferences;
    std::string ownerUid;
    QStringList shown;

private:
    QMetaObject::Connection m_connection;
};

}  // namespace userstest
