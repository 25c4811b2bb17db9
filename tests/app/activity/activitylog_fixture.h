#pragma once

// An activity log screen over a fresh embedded backend (installed as the default app), with
// helpers to sign in with a role, seed activity records and customers, and the transient
// messages it shows recorded.

#include <QObject>
#include <QStringList>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <ostream>
#include <string>

#include <cloud/app.h>

#include "activity/activity_log_screen.h"
#include "message_recorder.h"
#include "models/date_time.h"
#include "service_fixture.h"
#include "support/await.h"
#include "ui/transient_messages.h"

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '[' << list.join(" | ").toStdString() << ']';
}

namespace activitylogtest {

inline constexpr const char* kCompany = "c1";

// Local times in a fixed zone (UTC+1, no daylight saving) while it lives.
class LagosTime {
public:
    LagosTime() {
        if (const char* tz = std::getenv("TZ"))
            m_previous = tz;
        ::setenv("TZ", "Africa/Lagos", 1);
        ::tzset();
        ostrel::DateTime::localZoneChanged();
    }
    ~LagosTime() {
        if (m_previous.empty())
            ::unsetenv("TZ");
        else
            ::setenv("TZ", m_previous.c_str(), 1);
        ::tzset();
        ostrel::DateTime::localZoneChanged();
    }

private:
    std::string m_previous;
};

// A record as the data service writes it.
inline cloud::Map record(const std::string& action, const std::string& name,
                         const std::string& timestamp, const std::string& branch = "b1") {
    return cloud::Map{
        {"action", action},
        {"entityType", "customer"},
        {"entityId", "cust-" + name},
        {"entityName", name},
        {"performedByUserId", "u1"},
        {"performedByName", "Ada Obi"},
        {"performedByEmail", "ada@example.com"},
        {"performedByRole", "owner"},
        {"performedByBranchId", branch},
        {"performedByBranchName", "Ikeja"},
        {"timestamp", timestamp},
        {"customerBranchId", branch},
    };
}

class ActivityLogFixture : public testsupport::ServiceFixture {
protected:
    ActivityLogFixture() {
        cloud::App::initializeDefault(cloud::AppOptions{}, backend->services());
    }
    ~ActivityLogFixture() override { cloud::App::resetDefault(); }

    // Signs in and writes the profile ("" leaves the field out).
    std::string member(const std::string& role, const std::string& branch = "b1",
                       const std::string& company = kCompany) {
        uid = signIn(role + std::to_string(++m_accounts) + "@example.com");
        cloud::Map profile{{"name", "Ada"}};
        if (!company.empty())
            profile.set("companyId", company);
        if (!role.empty())
            profile.set("role", role);
        if (!branch.empty())
            profile.set("branchId", branch);
        setProfile(std::move(profile));
        return uid;
    }
    void log(const std::string& id, cloud::Map data) {
        put(std::string("companies/") + kCompany + "/activityLogs/" + id, std::move(data));
    }
    std::string customerPath(const std::string& id) const {
        return std::string("companies/") + kCompany + "/customers/" + id;
    }
    // A soft-deleted customer and the record of its deletion.
    void deletedCustomer(const std::string& id, const std::string& name) {
        put(customerPath(id), cloud::Map{{"id", id},
                                         {"name", name},
                                         {"phone", "0803"},
                                         {"branchId", "b1"},
                                         {"isDeleted", true},
                                         {"deletedAt", "2025-03-07T09:00:00.000"},
                                         {"deletedBy", "u1"},
                                         {"deleteReason", "Moved away"}});
        auto r = record("customer_deleted", name, "2025-03-07T09:00:00.000");
        r.set("entityId", id);
        r.set("reason", "Moved away");
        log("del-" + id, std::move(r));
    }

    std::unique_ptr<ostrel::ActivityLogScreen> makeScreen() {
        return std::make_unique<ostrel::ActivityLogScreen>(
            std::make_shared<ostrel::DatabaseService>(db, auth), false);
    }
    // A screen whose first load has finished.
    std::unique_ptr<ostrel::ActivityLogScreen> open() {
        auto screen = makeScreen();
        testsupport::await(screen->_loadLogs());
        return screen;
    }
    static void settle(const ostrel::ActivityLogScreen& screen) {
        EXPECT_TRUE(testsupport::waitUntil([&] { return screen.runningTasks() == 0; }))
            << "the screen's work did not finish";
    }
    // The document ids of the shown cards' records, in list order.
    static QStringList shownIds(const ostrel::ActivityLogScreen& screen) {
        QStringList ids;
        for (const auto& r : screen._filteredLogs())
            ids << ostrel::ActivityLogScreen::textOf(r.get("id"));
        return ids;
    }

    // The messages shown so far (queued ones are let through first).
    QStringList messages() {
        testsupport::drainEvents();
        return shown;
    }

    std::string uid;
    QStringList shown;
    testsupport::MessageRecorder recorder{shown};  // after `shown`

private:
    int m_accounts = 0;
};

}  // namespace activitylogtest
