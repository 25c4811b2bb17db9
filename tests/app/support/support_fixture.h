#pragma once

// The support service and screens over a fresh embedded backend (installed as the default
// app): company members and platform owners, seeded requests, and the transient messages shown.

#include <QObject>
#include <QStringList>

#include <memory>
#include <ostream>
#include <string>

#include <cloud/app.h>
#include <cloud/exception.h>

#include "service_fixture.h"
#include "services/support_service.h"
#include "support/await.h"
#include "ui/transient_messages.h"

// GoogleTest finds these overloads through the argument types, so they stay in the global
// namespace beside QString; inside supporttest they would not be found that way.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '[' << list.join(" | ").toStdString() << ']';
}

namespace supporttest {

// A larger minute is newer: at(2) lies 60000 ms after at(1).
inline cloud::Timestamp at(int minute) {
    return cloud::Timestamp::fromMillisecondsSinceEpoch(1772700000000LL + minute * 60000LL);
}

class SupportFixture : public testsupport::ServiceFixture {
protected:
    SupportFixture() {
        cloud::App::initializeDefault(cloud::AppOptions{}, backend->services());
        auto& messages = ostrel::TransientMessages::instance();
        // Leftovers go before the connection is made, so they are not recorded as this test's
        // messages.
        while (messages.showing())
            messages.dismiss();
        // The fixture is not a QObject, so Qt cannot drop this connection with it; the handle is
        // kept because the lambda uses `this`.
        m_connection = QObject::connect(
            &messages, &ostrel::TransientMessages::currentChanged, &messages, [this] {
                const QString text = ostrel::TransientMessages::instance().current();
                if (!text.isEmpty())
                    shown.append(text);
                // Queued, so the dismissal runs after this signal has returned instead of changing
                // the queue from inside its own handler.
                QMetaObject::invokeMethod(&ostrel::TransientMessages::instance(), "dismiss",
                                          Qt::QueuedConnection);
            });
    }
    ~SupportFixture() override {
        // Disconnected first, or the dismissals below could still reach the lambda and post more
        // calls.
        QObject::disconnect(m_connection);
        auto& messages = ostrel::TransientMessages::instance();
        while (messages.showing())
            messages.dismiss();
        cloud::App::resetDefault();
    }

    // Signs in a new account of `companyId` (profile written).
    std::string member(const std::string& companyId, const std::string& email = "ada@example.com") {
        const std::string uid = signIn(email);
        setProfile(cloud::Map{{"companyId", companyId}, {"role", "staff"}});
        return uid;
    }
    // Signs in a new platform owner.
    std::string owner(const std::string& email = "boss@example.com") {
        const std::string uid = signIn(email);
        backend->markPlatformOwner(uid);
        return uid;
    }
    std::shared_ptr<ostrel::SupportService> support() {
        return std::make_shared<ostrel::SupportService>(db, auth);
    }
    // `extra` is applied last and replaces defaults, so {"status", "closed"} wins over "open".
    // Without a createdAt in it the request is undated.
    void seedRequest(const std::string& id, const std::string& companyId, cloud::Map extra = {}) {
        cloud::Map data{{"id", id},
                        {"companyId", companyId},
                        {"companyName", "Company " + companyId},
                        {"subject", "Subject " + id},
                        {"message", "Message " + id},
                        {"status", "open"}};
        for (const auto& [key, value] : extra)
            data.set(key, value);
        put("supportRequests/" + id, std::move(data));
    }
    // The request must exist and hold a text status, since the found value is used unchecked.
    std::string status(const std::string& id) {
        return read("supportRequests/" + id).find("status")->asString();
    }
    size_t replyCount(const std::string& id) {
        return count("supportRequests/" + id + "/messages");
    }

    // A timeout fails the test but does not stop it, so later checks still report.
    template <typename Screen>
    static void settle(const Screen& screen) {
        EXPECT_TRUE(testsupport::waitUntil([&] { return screen.runningTasks() == 0; }))
            << "the screen's work did not finish";
    }

    // The messages shown so far (queued ones are let through first).
    QStringList messages() {
        testsupport::drainEvents();
        return shown;
    }

    // Kept for the whole test and not cleared by messages(), so later comparisons include earlier
    // messages.
    QStringList shown;

private:
    QMetaObject::Connection m_connection;
};

}  // namespace supporttest
