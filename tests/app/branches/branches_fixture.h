#pragma once

// A branches screen over a fresh embedded backend (installed as the default app), with the
// transient messages it shows recorded.

#include <QObject>
#include <QStringList>

#include <memory>
#include <ostream>
#include <string>

#include <cloud/app.h>
#include <cloud/exception.h>

#include "branches/branches_screen.h"
#include "message_recorder.h"
#include "service_fixture.h"
#include "support/await.h"
#include "ui/transient_messages.h"

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '[' << list.join(" | ").toStdString() << ']';
}

namespace branchestest {

inline constexpr const char* kCompany = "c1";

inline cloud::Timestamp at(int minute) {
    return cloud::Timestamp::fromMillisecondsSinceEpoch(1772700000000LL + minute * 60000LL);
}

class BranchesFixture : public testsupport::ServiceFixture {
protected:
    BranchesFixture() { cloud::App::initializeDefault(cloud::AppOptions{}, backend->services()); }
    ~BranchesFixture() override { cloud::App::resetDefault(); }

    // Signs in and writes the profile.
    std::string member(const std::string& role, const std::string& companyId = kCompany,
                       const std::string& email = "user@example.com") {
        uid = signIn(email);
        setProfile(cloud::Map{{"companyId", companyId}, {"role", role}, {"name", "Ada"}});
        return uid;
    }
    std::string branchPath(const std::string& id) const {
        return std::string("companies/") + kCompany + "/branches/" + id;
    }
    void seedBranch(const std::string& id, const std::string& name, int minute,
                    cloud::Map extra = {}) {
        cloud::Map data{{"id", id}, {"name", name}, {"createdAt", at(minute)}};
        for (const auto& [key, value] : extra)
            data.set(key, value);
        put(branchPath(id), std::move(data));
    }

    std::unique_ptr<ostrel::BranchesScreen> makeScreen() {
        return std::make_unique<ostrel::BranchesScreen>(
            std::make_shared<ostrel::DatabaseService>(db, auth), false);
    }
    // A screen whose company is read and whose list has had its first snapshot.
    std::unique_ptr<ostrel::BranchesScreen> open() {
        auto screen = makeScreen();
        testsupport::await(screen->_loadCompanyInformation());
        EXPECT_TRUE(testsupport::waitUntil([&] { return screen->listState() != "waiting"; }))
            << "no first snapshot";
        return screen;
    }
    // Waits for the steps that the view's actions started.
    static void settle(const ostrel::BranchesScreen& screen) {
        EXPECT_TRUE(testsupport::waitUntil([&] { return screen.runningTasks() == 0; }))
            << "the screen's work did not finish";
    }
    static QStringList cardNames(const ostrel::BranchesScreen& screen) {
        QStringList out;
        for (const auto& card : screen.cards())
            out << card.toMap()["name"].toString();
        return out;
    }
    static QString idOf(const ostrel::BranchesScreen& screen, int index) {
        return screen.cards().at(index).toMap()["id"].toString();
    }

    // The messages shown so far (queued ones are let through first).
    QStringList messages() {
        testsupport::drainEvents();
        return shown;
    }

    std::string uid;
    QStringList shown;
    testsupport::MessageRecorder recorder{shown};  // after `shown`
};

}  // namespace branchestest
