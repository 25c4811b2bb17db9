#include "services/offline/page_cache_store.h"

#include <prefs/json_depth.h>

#include <QDebug>
#include <QtConcurrent/QtConcurrentRun>

#include <optional>

#include <qcoro/qcorofuture.h>

#include "models/date_time.h"
#include "models/field_rules.h"
#include "models/json_value.h"

namespace ostrel {
namespace {

using Json = PageCacheStore::Json;

std::string textOf(const Json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end())
        return "";
    return fields::textForm(valueFromJson(*it));
}

std::string dump(const std::string& key, const Json& snapshot) {
    try {
        return snapshot.dump();
    } catch (const Json::exception& e) {
        throw JsonError("Cannot write the cache " + key + ": " + e.what());
    }
}

std::string now() {
    return DateTime::now().toIsoString();
}

// A snapshot's text without its trailing "savedAt" entry (the last key of every snapshot
// written here), or the whole text when it has none.
std::string_view withoutSavedAt(std::string_view text) {
    const size_t at = text.rfind(",\"savedAt\":");
    if (at == std::string_view::npos || text.size() - at > 64 ||
        text.find_first_of(",{[", at + 1) != std::string_view::npos)
        return text;
    return text.substr(0, at);
}

struct Written {
    std::optional<std::string> text;  // nothing when it equals the stored one but for savedAt
    std::string error;
};

// The text to store for `snapshot`, built on a worker thread: large page caches take long to
// serialise and compare, and the UI thread stays free meanwhile.
QCoro::Task<Written> textToStore(std::string key, Json snapshot,
                                 std::optional<std::string> stored) {
    auto building = QtConcurrent::run([key = std::move(key), snapshot = std::move(snapshot),
                                       stored = std::move(stored)]() -> Written {
        Written out;
        try {
            std::string text = dump(key, snapshot);
            if (!stored || withoutSavedAt(*stored) != withoutSavedAt(text))
                out.text = std::move(text);
        } catch (const JsonError& e) {
            out.error = e.what();
        }
        return out;
    });
    Written written = co_await building;
    if (!written.error.empty())
        throw JsonError(written.error);
    co_return written;
}

}  // namespace

PageCacheStore::PageCacheStore(std::string key, std::shared_ptr<LocalPreferences> preferences)
    : m_key(std::move(key)),
      m_preferences(std::move(preferences)),
      m_lock(SerialLock::forKey(m_key)) {}

void PageCacheStore::report(const std::string& key, CacheMiss miss, const std::string& problem) {
    if (miss == CacheMiss::NotStored || miss == CacheMiss::OtherAccount)
        return;
    qWarning().noquote() << "PAGE CACHE UNREADABLE:" << QString::fromStdString(key) << "-"
                         << QString::fromStdString(problem);
}

QCoro::Task<CacheRead<Json>> PageCacheStore::_read(std::string userId,
                                                   std::vector<std::string> lists) {
    auto getting = m_preferences->getString(m_key);
    const std::optional<std::string> text = co_await std::move(getting);
    if (!text || text->empty())
        co_return CacheRead<Json>::missing(CacheMiss::NotStored, "nothing is stored");

    if (prefs::nestsDeeperThan(*text))
        co_return CacheRead<Json>::missing(CacheMiss::Unreadable, "nested too deep");
    Json snapshot;
    try {
        snapshot = Json::parse(*text);
    } catch (const Json::parse_error& e) {
        // The byte offset only: the parser's own text quotes the stored content.
        co_return CacheRead<Json>::missing(
            CacheMiss::Unreadable, "not valid JSON (error at byte " + std::to_string(e.byte) + ")");
    } catch (const Json::exception&) {
        co_return CacheRead<Json>::missing(CacheMiss::Unreadable,
                                           "a number beyond the range of a double");
    }
    if (!snapshot.is_object()) {
        co_return CacheRead<Json>::missing(
            CacheMiss::Unreadable,
            std::string("a JSON ") + snapshot.type_name() + ", not an object");
    }
    std::string owner;
    try {
        owner = textOf(snapshot, "userId");
    } catch (const JsonError& e) {
        co_return CacheRead<Json>::missing(CacheMiss::Unreadable,
                                           std::string("userId: ") + e.what());
    }
    if (owner != userId)
        co_return CacheRead<Json>::missing(CacheMiss::OtherAccount, "written by another account");
    for (const auto& list : lists) {
        auto it = snapshot.find(list);
        if (it == snapshot.end())
            co_return CacheRead<Json>::missing(CacheMiss::Malformed, list + " is missing");
        if (!it->is_array())
            co_return CacheRead<Json>::missing(CacheMiss::Malformed, list + " is not a list");
    }
    co_return CacheRead<Json>::found(std::move(snapshot));
}

QCoro::Task<CacheRead<Json>> PageCacheStore::load(std::string userId,
                                                  std::vector<std::string> lists) {
    auto lock = m_lock;
    auto acquiring = lock->acquire();
    auto guard = co_await acquiring;
    auto reading = _read(std::move(userId), std::move(lists));
    auto read = co_await std::move(reading);
    if (!read)
        report(m_key, read.miss(), read.problem());
    co_return read;
}

QCoro::Task<void> PageCacheStore::save(Json snapshot) {
    auto lock = m_lock;
    auto acquiring = lock->acquire();
    auto guard = co_await acquiring;
    auto preferences = m_preferences;
    const std::string key = m_key;
    auto getting = preferences->getString(key);
    std::optional<std::string> stored = co_await std::move(getting);
    auto building = textToStore(key, std::move(snapshot), std::move(stored));
    Written written = co_await std::move(building);
    if (!written.text)
        co_return;  // the same records: the stored snapshot stays as it is
    auto writing = preferences->setString(key, std::move(*written.text));
    co_await std::move(writing);
}

QCoro::Task<bool> PageCacheStore::update(std::string userId, std::vector<std::string> lists,
                                         std::string listKey, Json records) {
    auto lock = m_lock;
    auto acquiring = lock->acquire();
    auto guard = co_await acquiring;
    auto reading = _read(std::move(userId), std::move(lists));
    auto read = co_await std::move(reading);
    if (!read) {
        report(m_key, read.miss(), read.problem());
        co_return false;
    }
    Json snapshot = std::move(*read);
    // Assigning an existing key keeps its place in the object.
    snapshot[listKey] = std::move(records);
    snapshot["savedAt"] = now();
    auto preferences = m_preferences;
    const std::string key = m_key;
    auto getting = preferences->getString(key);
    std::optional<std::string> stored = co_await std::move(getting);
    auto building = textToStore(key, std::move(snapshot), std::move(stored));
    Written written = co_await std::move(building);
    if (written.text) {
        auto writing = preferences->setString(key, std::move(*written.text));
        co_await std::move(writing);
    }
    co_return true;
}

Json PageCacheStore::pageSnapshot(const PageScope& scope, const std::string& listKey,
                                  Json records) {
    Json snapshot = Json::object();
    snapshot["userId"] = scope.userId;
    snapshot["companyId"] = scope.companyId;
    snapshot["role"] = scope.role;
    snapshot["branchId"] = scope.branchId;
    snapshot["branchName"] = scope.branchName;
    snapshot["branches"] = toJson(cloud::Value(scope.branches));
    snapshot[listKey] = std::move(records);
    snapshot["savedAt"] = now();
    return snapshot;
}

PageScope PageCacheStore::scopeOf(const cloud::Map& snapshot) {
    PageScope scope;
    scope.userId = fields::textForm(snapshot.get("userId"));
    scope.companyId = fields::textForm(snapshot.get("companyId"));
    scope.role = fields::textForm(snapshot.get("role"));
    scope.branchId = fields::textForm(snapshot.get("branchId"));
    scope.branchName = fields::textForm(snapshot.get("branchName"));
    const cloud::Value& branches = snapshot.get("branches");
    if (branches.isArray())
        scope.branches = branches.asArray();
    return scope;
}

CacheRead<cloud::Map> PageCacheStore::toMap(const std::string& key, const CacheRead<Json>& read) {
    if (!read)
        return read.as<cloud::Map>();
    try {
        return CacheRead<cloud::Map>::found(mapFromJson(*read));
    } catch (const JsonError& e) {
        auto miss = CacheRead<cloud::Map>::missing(CacheMiss::UnreadableRecord, e.what());
        report(key, miss.miss(), miss.problem());
        return miss;
    }
}

}  // namespace ostrel
