/*
 * Gives the notice tests a common setup and teardown around process-wide state. The constructor
 * installs the backend as the default app, empties the message queue and starts recording; the
 * destructor undoes this, so nothing leaks into the next test. The sign-in helpers store the
 * document that gives the account its role and keep the uid for later service calls. Seeding
 * writes straight to the store, and settle lets a screen's work finish before a test reads the
 * results.
 */
#pragma once

// The platform notices over a fresh embedded backend installed as the default app, with the
// transient messages recorded and helpers for platform owners and company accounts.

#include <QDateTime>
#include <QObject>
#include <QStringList>

#include <memory>
#include <ostream>
#include <string>

#include <cloud/app.h>
#include <cloud/exception.h>

#include "service_fixture.h"
#include "services/announcement_store.h"
#include "services/database/database_service.h"
#include "support/await.h"
#include "ui/transient_messages.h"

// Global like QString itself, because GoogleTest finds PrintTo by argument-dependent lookup;
// failed comparisons then print readable text.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '[' << list.join(" | ").toStdString() << ']';
}

namespace announcementstest {

class NoticesFixture : public testsupport::ServiceFixture {
protected:
    NoticesFixture() {
        cloud::App::initializeDefault(cloud::AppOptions{}, backend->services());
        auto& messages = ostrel::TransientMessages::instance();
        // The message object is shared by the whole process, so leftovers are cleared before
        // connecting; otherwise their changes would end up in shown.
        while (messages.showing())
            messages.dismiss();
        m_connection = QObject::connect(
            &messages, &ostrel::TransientMessages::currentChanged, &messages, [this] {
                const QString text = ostrel::TransientMessages::instance().current();
                if (!text.isEmpty())
                    shown.append(text);
                // Queued, so the dismissal does not re-enter currentChanged from its own handler.
                // Events must therefore run before the next message can take its turn.
                QMetaObject::invokeMethod(&ostrel::TransientMessages::instance(), "dismiss",
                                          Qt::QueuedConnection);
            });
    }
    ~NoticesFixture() override {
        // First, because the lambda captures this while the message object outlives the fixture;
        // the dismissals below then record nothing.
        QObject::disconnect(m_connection);
        auto& messages = ostrel::TransientMessages::instance();
        while (messages.showing())
            messages.dismiss();
        cloud::App::resetDefault();
    }

    // Signs in a platform owner; returns the uid.
    std::string platformOwner(const std::string& email = "root@example.com") {
        uid = signIn(email);
        put("platformOwners/" + uid, {{"role", "platform_owner"}});
        return uid;
    }
    // Signs in a company's owner (no platformOwners document).
    std::string companyOwner(const std::string& email = "shop@example.com") {
        uid = signIn(email);
        put("users/" + uid, {{"companyId", "c1"}, {"role", "owner"}});
        return uid;
    }
    std::shared_ptr<ostrel::DatabaseService> newService() {
        return std::make_shared<ostrel::DatabaseService>(db, auth);
    }
    // An announcement as stored; `publishedAtMs` < 0 leaves publishedAt null.
    std::string seedAnnouncement(const std::string& id, const std::string& title,
                                 const std::string& status, long long publishedAtMs = -1,
                                 long long createdAtMs = 1'700'000'000'000) {
        // The default of -1 stores a null publishedAt, while 0 would store the epoch itself.
        cloud::Map data{{"title", title},
                        {"message", "About " + title},
                        {"status", status},
                        {"createdAt", cloud::Timestamp::fromMillisecondsSinceEpoch(createdAtMs)},
                        {"publishedAt", publishedAtMs < 0 ? cloud::Value()
                                                          : cloud::Value(cloud::Timestamp::
                                                                fromMillisecondsSinceEpoch(
                                                                    publishedAtMs))}};
        put("platformAnnouncements/" + id, std::move(data));
        return id;
    }
    // Waits for a screen's started steps.
    template <typename Screen>
    static void settle(const Screen& screen) {
        // A timeout fails the test but does not stop it. The drain afterwards delivers what the
        // finished tasks queued.
        EXPECT_TRUE(testsupport::waitUntil([&] { return screen.runningTasks() == 0; }))
            << "the screen's work did not finish";
        testsupport::drainEvents();
    }

    std::string uid;
    QStringList shown;

private:
    QMetaObject::Connection m_connection;
};

}  // namespace announcementstest
