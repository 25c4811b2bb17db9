#include "services/offline/page_cache_store.h"

#include <prefs/json_depth.h>

#include <QDebug>

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>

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

// Runs `write`, turning a value that JSON text cannot hold into the cache's error.
template <typename F>
void writing(const std::string& key, F&& write) {
    try {
        write();
    } catch (const Json::exception& e) {
        throw JsonError("Cannot write the cache " + key + ": " + e.what());
    }
}

// The compact text of `head` (as Json::dump writes it) with the records in place of its
// `listKey` and savedAt set (where `head` has it, else last), into `out` up to savedAt's
// value: `out` compared with the stored text without its savedAt tells whether it changed.
// Returns the savedAt entry still to append.
std::string snapshotText(const std::string& key, const Json& head, const std::string& listKey,
                         const std::string& savedAt, const PageCacheStore::RecordsText& records,
                         PageCacheStore::TextSink& out) {
    std::string rest;
    writing(key, [&] {
        out.append("{");
        bool first = true;
        bool placedSavedAt = false;
        auto entry = [&](const std::string& name) {
            if (!first)
                out.append(",");
            first = false;
            out.append(Json(name).dump());
            out.append(":");
        };
        for (auto it = head.begin(); it != head.end(); ++it) {
            if (it.key() == "savedAt" && std::next(it) == head.end()) {
                break;  // last: written after the comparison, as for a head without it
            }
            entry(it.key());
            if (it.key() == listKey) {
                records(out);
            } else if (it.key() == "savedAt") {
                out.append(Json(savedAt).dump());
                placedSavedAt = true;
            } else {
                out.append(it.value().dump());
            }
        }
        if (!placedSavedAt)
            rest = (first ? "" : ",") + Json("savedAt").dump() + ":" + Json(savedAt).dump();
        rest += '}';
    });
    return rest;
}

// Writes `head` with the records as the snapshot of `key` in `edit`, unless the stored one is
// the same but for its savedAt.
void writeSnapshot(LocalPreferences::Edit& edit, const std::string& key, const Json& head,
                   const std::string& listKey, const std::string& savedAt,
                   const PageCacheStore::RecordsText& records) {
    const auto stored = edit.peekString(key);
    std::optional<std::string_view> before;
    if (stored)
        before = withoutSavedAt(*stored);
    PageCacheStore::TextSink out(before);
    const std::string rest = snapshotText(key, head, listKey, savedAt, records, out);
    if (stored && out.matchesWhole())
        return;  // the same records: the stored snapshot stays as it is
    std::string text = out.take();
    text += rest;
    edit.setString(key, std::move(text));
}

// The snapshot in `text` when `userId` wrote it and each of `lists` holds a JSON array.
CacheRead<Json> snapshotOf(const std::optional<std::string_view>& text, const std::string& userId,
                           const std::vector<std::string>& lists) {
    if (!text || text->empty())
        return CacheRead<Json>::missing(CacheMiss::NotStored, "nothing is stored");
    if (prefs::nestsDeeperThan(*text))
        return CacheRead<Json>::missing(CacheMiss::Unreadable, "nested too deep");
    Json snapshot;
    try {
        snapshot = Json::parse(text->begin(), text->end());
    } catch (const Json::parse_error& e) {
        // The byte offset only: the parser's own text quotes the stored content.
        return CacheRead<Json>::missing(
            CacheMiss::Unreadable, "not valid JSON (error at byte " + std::to_string(e.byte) + ")");
    } catch (const Json::exception&) {
        return CacheRead<Json>::missing(CacheMiss::Unreadable,
                                        "a number beyond the range of a double");
    }
    if (!snapshot.is_object()) {
        return CacheRead<Json>::missing(
            CacheMiss::Unreadable,
            std::string("a JSON ") + snapshot.type_name() + ", not an object");
    }
    std::string owner;
    try {
        owner = textOf(snapshot, "userId");
    } catch (const JsonError& e) {
        return CacheRead<Json>::missing(CacheMiss::Unreadable,
                                        std::string("userId: ") + e.what());
    }
    if (owner != userId)
        return CacheRead<Json>::missing(CacheMiss::OtherAccount, "written by another account");
    for (const auto& list : lists) {
        auto it = snapshot.find(list);
        if (it == snapshot.end())
            return CacheRead<Json>::missing(CacheMiss::Malformed, list + " is missing");
        if (!it->is_array())
            return CacheRead<Json>::missing(CacheMiss::Malformed, list + " is not a list");
    }
    return CacheRead<Json>::found(std::move(snapshot));
}

}  // namespace

PageCacheStore::PageCacheStore(std::string key, std::shared_ptr<LocalPreferences> preferences)
    : m_key(std::move(key)),
      m_preferences(std::move(preferences)),
      m_order(SerialLock::forKey(m_key)) {}

void PageCacheStore::appendRecord(std::string& out, const cloud::Map& record) {
    out += toJson(record).dump();
}

PageCacheStore::TextSink::TextSink(std::optional<std::string_view> stored)
    : m_stored(stored.value_or(std::string_view())), m_diverged(!stored) {}

void PageCacheStore::TextSink::append(std::string_view text) {
    if (!m_diverged) {
        if (m_stored.substr(m_matched, text.size()) == text) {
            m_matched += text.size();
            return;
        }
        // From here on the text is kept, beginning with the part that matched.
        m_diverged = true;
        m_text.reserve(std::max(m_stored.size(), m_matched + text.size()) + 1024);
        m_text.assign(m_stored.substr(0, m_matched));
    }
    m_text += text;
}

void PageCacheStore::TextSink::reserve(size_t more) {
    if (m_diverged)
        m_text.reserve(m_text.size() + more);
}

std::string PageCacheStore::TextSink::take() {
    if (!m_diverged)
        m_text.assign(m_stored.substr(0, m_matched));
    m_diverged = true;
    return std::move(m_text);
}

void PageCacheStore::report(const std::string& key, CacheMiss miss, const std::string& problem) {
    if (miss == CacheMiss::NotStored || miss == CacheMiss::OtherAccount)
        return;
    qWarning().noquote() << "PAGE CACHE UNREADABLE:" << QString::fromStdString(key) << "-"
                         << QString::fromStdString(problem);
}

QCoro::Task<CacheRead<Json>> PageCacheStore::load(std::string userId,
                                                  std::vector<std::string> lists) {
    auto order = m_order;
    auto acquiring = order->acquire();
    auto turn = co_await acquiring;
    auto getting = m_preferences->getString(m_key);
    const std::optional<std::string> text = co_await std::move(getting);
    std::optional<std::string_view> view;
    if (text)
        view = *text;
    auto read = snapshotOf(view, userId, lists);
    if (!read)
        report(m_key, read.miss(), read.problem());
    co_return read;
}

QCoro::Task<void> PageCacheStore::save(Json head, std::string listKey, RecordsText records) {
    auto order = m_order;
    auto acquiring = order->acquire();
    auto turn = co_await acquiring;
    auto preferences = m_preferences;
    // Made, compared and written in the one edit, on the store's writer thread.
    auto change = [key = m_key, head = std::move(head), listKey = std::move(listKey),
                   records = std::move(records),
                   savedAt = now()](LocalPreferences::Edit& edit) {
        writeSnapshot(edit, key, head, listKey, savedAt, records);
    };
    auto editing = preferences->edit(std::move(change));
    co_await std::move(editing);
}

QCoro::Task<bool> PageCacheStore::update(std::string userId, std::vector<std::string> lists,
                                         std::string listKey, RecordsText records) {
    auto order = m_order;
    auto acquiring = order->acquire();
    auto turn = co_await acquiring;
    auto preferences = m_preferences;
    const std::string key = m_key;

    // Read, changed and written in one edit: the snapshot is the one stored at that moment.
    std::optional<CacheRead<Json>> miss;
    auto change = [&, records = std::move(records), savedAt = now()](LocalPreferences::Edit& edit) {
        auto read = snapshotOf(edit.peekString(key), userId, lists);
        if (!read) {
            miss = std::move(read);
            return;
        }
        Json head = std::move(*read);
        // Assigning an existing key keeps its place in the object.
        head[listKey] = nullptr;
        writeSnapshot(edit, key, head, listKey, savedAt, records);
    };
    auto editing = preferences->edit(std::move(change));
    co_await std::move(editing);
    if (miss) {
        report(key, miss->miss(), miss->problem());
        co_return false;
    }
    co_return true;
}

Json PageCacheStore::pageHead(const PageScope& scope, const std::string& listKey) {
    Json head = Json::object();
    head["userId"] = scope.userId;
    head["companyId"] = scope.companyId;
    head["role"] = scope.role;
    head["branchId"] = scope.branchId;
    head["branchName"] = scope.branchName;
    head["branches"] = toJson(cloud::Value(scope.branches));
    head[listKey] = nullptr;
    return head;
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
