/*
 * Lets a test make chosen preference writes fail and count the others. A service's call reaches
 * FaultyPreferences, which checks the key against the armed prefix, counts it and passes it to the
 * inner store. PreferencesFixture reads and fills the same file directly through `store`, so its
 * own setup is neither counted nor made to fail.
 */
#pragma once

// Local preferences for the offline services: a store file of the test's own, reached through
// a wrapper that can fail writes and counts them.

#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <prefs/preferences.h>

#include "models/json_value.h"
#include "services/local_preferences.h"
#include "support/await.h"

namespace testsupport {

class FaultyPreferences final : public ostrel::LocalPreferences {
public:
    explicit FaultyPreferences(std::shared_ptr<ostrel::LocalPreferences> inner)
        : m_inner(std::move(inner)) {}

    // The next `times` writes of keys starting with `keyPrefix` fail and store nothing.
    void failWrites(std::string keyPrefix, int times = 1) {
        // A new call replaces the earlier prefix and count. Writes of other keys do not use up the
        // failures, and an empty prefix matches every key.
        m_failPrefix = std::move(keyPrefix);
        m_failures = times;
    }
    int writes(const std::string& key) const {
        auto it = m_writes.find(key);
        return it == m_writes.end() ? 0 : it->second;
    }

    QCoro::Task<std::optional<std::string>> getString(std::string key) override {
        // The local copy keeps the inner store alive while this coroutine is suspended.
        auto inner = m_inner;
        auto getting = inner->getString(std::move(key));
        co_return co_await std::move(getting);
    }
    QCoro::Task<void> setString(std::string key, std::string value) override {
        auto inner = m_inner;
        // Checked before counting, so an injected failure does not show in writes(); the exception
        // reaches whoever awaits the task.
        failIfInjected(key);
        ++m_writes[key];
        auto writing = inner->setString(std::move(key), std::move(value));
        co_await std::move(writing);
    }
    // An injected failure throws inside the edit, so the inner store writes nothing of it.
    QCoro::Task<void> edit(std::function<void(Edit&)> change) override {
        auto inner = m_inner;
        // Counts are gathered here and added to m_writes only once the inner edit has finished. If
        // an edit sets one key and then fails on a second, neither count rises. The lambda may
        // hold a reference to this map because the coroutine awaits the edit before it ends.
        std::map<std::string, int> counted;
        auto counting = [this, &counted, change = std::move(change)](Edit& edit) {
            Counting wrapped(*this, edit, counted);
            change(wrapped);
        };
        auto editing = inner->edit(std::move(counting));
        co_await std::move(editing);
        for (const auto& [key, n] : counted)
            m_writes[key] += n;
    }

private:
    // Stands between the caller's change and the real edit, so that each key set inside one edit
    // is checked and counted separately, while reads pass straight through.
    class Counting final : public Edit {
    public:
        Counting(FaultyPreferences& owner, Edit& inner, std::map<std::string, int>& counted)
            : m_owner(owner), m_inner(inner), m_counted(counted) {}
        std::optional<std::string> getString(const std::string& key) override {
            return m_inner.getString(key);
        }
        void setString(const std::string& key, std::string value) override {
            m_owner.failIfInjected(key);
            ++m_counted[key];
            m_inner.setString(key, std::move(value));
        }

    private:
        FaultyPreferences& m_owner;
        Edit& m_inner;
        std::map<std::string, int>& m_counted;
    };

    void failIfInjected(const std::string& key) {
        // rfind() from position 0 is a starts-with test: prefix "ab" matches "abc" but not "cab".
        if (m_failures > 0 && key.rfind(m_failPrefix, 0) == 0) {
            // Counted down before the throw, so with `times` at 1 a retry of the same write goes
            // through.
            --m_failures;
            throw std::runtime_error("Could not write the preferences file (injected)");
        }
    }

    std::shared_ptr<ostrel::LocalPreferences> m_inner;
    std::string m_failPrefix;
    int m_failures = 0;
    std::map<std::string, int> m_writes;
};

// A preferences file in a temporary folder, its raw texts, and the faulty wrapper over it.
class PreferencesFixture {
public:
    PreferencesFixture()
        : store(prefs::Preferences::openForTesting(dir.filePath("preferences.json"))),
          faulty(std::make_shared<FaultyPreferences>(ostrel::LocalPreferences::of(store))) {}

    // Reads past the wrapper, so it shows what was really stored after an injected failure.
    std::optional<std::string> stored(const std::string& key) const {
        return store->getString(key);
    }
    // Takes any text, so a test can also store damaged JSON.
    void putText(const std::string& key, std::string text) {
        await(store->setString(key, std::move(text)));
    }
    void putList(const std::string& key, const std::vector<cloud::Map>& entries) {
        // Starting from array() makes an empty vector store "[]" rather than "null".
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const auto& entry : entries)
            list.push_back(ostrel::toJson(entry));
        putText(key, list.dump());
    }

    // The order matters: `store` opens a file in `dir`, and `faulty` wraps `store`.
    QTemporaryDir dir;
    std::shared_ptr<prefs::Preferences> store;
    std::shared_ptr<FaultyPreferences> faulty;
};

// The operationId of each entry, in order ("" where there is none).
inline std::vector<std::string> idsOf(const std::vector<cloud::Map>& entries) {
    std::vector<std::string> ids;
    for (const auto& entry : entries) {
        const cloud::Value& id = entry.get("operationId");
        // An id that is not a string also gives "", so the result has one item per entry and
        // positions match.
        ids.push_back(id.isString() ? id.asString() : "");
    }
    return ids;
}

}  // namespace testsupport
