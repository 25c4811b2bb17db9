#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <cloud/value.h>
#include <models/date_time.h>

namespace modelstest {

inline std::vector<std::string> keysOf(const cloud::Map& map) {
    return map.keys();
}

// Runs `fn`, expecting it to throw E with exactly `message`.
template <typename E>
void expectThrow(const std::function<void()>& fn, const std::string& message) {
    try {
        fn();
        ADD_FAILURE() << "nothing thrown, expected: " << message;
    } catch (const E& e) {
        EXPECT_EQ(e.what(), message);
    } catch (const std::exception& e) {
        ADD_FAILURE() << "wrong exception type: " << e.what();
    }
}

// `map` with `key` replaced (or removed when `value` is empty), keeping its position.
inline cloud::Map with(cloud::Map map, const std::string& key, std::optional<cloud::Value> value) {
    if (value) {
        map.set(key, *value);
    } else {
        map.erase(key);
    }
    return map;
}

// Puts the process in a fixed local time zone (POSIX rule: no zone database needed) and
// restores the previous one.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz) {
        if (qEnvironmentVariableIsSet("TZ"))
            m_previous = qgetenv("TZ").toStdString();
        qputenv("TZ", tz);
        tzset();
        ostrel::DateTime::localZoneChanged();
    }
    ~ScopedTimeZone() {
        if (m_previous) {
            qputenv("TZ", QByteArray::fromStdString(*m_previous));
        } else {
            qunsetenv("TZ");
        }
        tzset();
        ostrel::DateTime::localZoneChanged();
    }

private:
    std::optional<std::string> m_previous;
};

// Central European time: UTC+1, UTC+2 from the last Sunday of March 02:00 to the last Sunday
// of October 03:00.
inline constexpr const char* kBerlinRule = "CET-1CEST,M3.5.0,M10.5.0/3";

}  // namespace modelstest
