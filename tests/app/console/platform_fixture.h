#pragma once

// The console and security screens over a fresh embedded backend (also installed as the default
// app, for the views), with helpers to sign in as a platform owner or not and to seed companies.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <ostream>
#include <string>

#include <cloud/app.h>

#include "console/platform_console_screen.h"
#include "console/platform_security_screen.h"
#include "models/date_time.h"
#include "service_fixture.h"
#include "support/await.h"

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '[' << list.join(" | ").toStdString() << ']';
}

namespace platformtest {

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

// A UTC time as a store timestamp.
inline cloud::Timestamp utc(int year, int month, int day, int hour = 0, int minute = 0) {
    const QDateTime t(QDate(year, month, day), QTime(hour, minute), Qt::UTC);
    return cloud::Timestamp::fromMillisecondsSinceEpoch(t.toMSecsSinceEpoch());
}

inline QStringList titles(const QVariantList& cards) {
    QStringList out;
    for (const QVariant& card : cards)
        out.append(card.toMap().value("title").toString());
    return out;
}

inline QStringList linesOf(const QVariantList& cards, int position) {
    return cards.at(position).toMap().value("lines").toStringList();
}

class PlatformFixture : public testsupport::ServiceFixture {
protected:
    PlatformFixture()
        : shared(std::make_shared<ostrel::DatabaseService>(db, auth)) {
        cloud::App::initializeDefault(cloud::AppOptions{}, backend->services());
    }
    ~PlatformFixture() override { cloud::App::resetDefault(); }

    // Signs in a new account; "" leaves it without a platformOwners document.
    std::string account(const std::string& role) {
        uid = signIn("staff" + std::to_string(++m_accounts) + "@example.com");
        if (!role.empty())
            put("platformOwners/" + uid, cloud::Map{{"role", role}});
        return uid;
    }
    std::string owner() {
        uid = signIn("owner" + std::to_string(++m_accounts) + "@example.com");
        backend->markPlatformOwner(uid);
        return uid;
    }
    void company(const std::string& id, cloud::Map data) {
        put("companies/" + id, std::move(data));
    }
    void member(const std::string& company, const std::string& id, cloud::Map data) {
        put("companies/" + company + "/members/" + id, std::move(data));
    }
    void activity(const std::string& company, const std::string& id, cloud::Map data) {
        put("companies/" + company + "/activityLogs/" + id, std::move(data));
    }

    // A screen built over this backend without starting, then loaded once.
    template <typename Screen, typename Load>
    std::unique_ptr<Screen> opened(Load load) {
        auto screen = std::make_unique<Screen>(shared, false);
        testsupport::await((screen.get()->*load)());
        return screen;
    }

    std::shared_ptr<ostrel::DatabaseService> shared;
    std::string uid;

private:
    int m_accounts = 0;
};

}  // namespace platformtest
