#pragma once

// The one JSON snapshot of a page cache under its preferences key: written with the account
// id and given back only to that account. Reads never fail: every problem with the stored
// text is a miss with its reason. Writes are edits of the preferences store (its lock spans
// the read and the write, across processes too); the text is made off the UI thread, straight
// from the records, and what a write frees is freed there too. Operations on one key run one
// after the other in this process.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>
#include <nlohmann/json.hpp>

#include <cloud/value.h>

#include "models/record_errors.h"
#include "services/local_preferences.h"
#include "services/offline/page_cache_read.h"
#include "services/serial_lock.h"

namespace ostrel {

// What the customers and products pages keep beside their records, stored as the screen
// passes it. `branches` holds the branch choices, each {id, name}.
struct PageScope {
    std::string userId;
    std::string companyId;
    std::string role;
    std::string branchId;
    std::string branchName;
    cloud::Array branches;
};

class PageCacheStore {
public:
    using Json = nlohmann::ordered_json;
    // Appends the records' JSON array to the text; runs on a worker thread, so it owns what it
    // reads (see recordsText).
    using RecordsText = std::function<void(std::string& out)>;

    PageCacheStore(std::string key, std::shared_ptr<LocalPreferences> preferences);

    const std::string& key() const { return m_key; }

    // The stored object when `userId` wrote it and each of `lists` holds a JSON array.
    [[nodiscard]] QCoro::Task<CacheRead<Json>> load(std::string userId,
                                                    std::vector<std::string> lists);

    // Replaces the stored snapshot with `head` (its keys in order) whose `listKey` holds the
    // records and whose savedAt is now (last, unless `head` places it). One that differs from
    // the stored one only in savedAt is not written again. Fails when a value cannot be
    // written as JSON or the store fails; the old one then stays.
    [[nodiscard]] QCoro::Task<void> save(Json head, std::string listKey, RecordsText records);

    // When `userId`'s snapshot is stored (as `load` finds it), sets `listKey` to the records
    // and `savedAt` to now, keeps every other key in place and writes it back; otherwise
    // writes nothing. Returns whether it wrote (true also when the records were already
    // stored).
    [[nodiscard]] QCoro::Task<bool> update(std::string userId, std::vector<std::string> lists,
                                           std::string listKey, RecordsText records);

    // The records' array as each record's document map in JSON, in order.
    template <typename Record>
    static RecordsText recordsText(std::shared_ptr<const std::vector<Record>> records);

    // {userId, companyId, role, branchId, branchName, branches, <listKey>}: the head of a
    // page's snapshot.
    static Json pageHead(const PageScope& scope, const std::string& listKey);
    // The scope keys of a loaded snapshot, in their text form ("" when missing).
    static PageScope scopeOf(const cloud::Map& snapshot);
    // The map form of a loaded snapshot, or an UnreadableRecord miss.
    static CacheRead<cloud::Map> toMap(const std::string& key, const CacheRead<Json>& read);

    // The records of `listKey` converted with Record::fromMap. Elements that are not maps are
    // left out when `skipNonMaps`, else they fail like a record that does not convert: the
    // whole result is then an UnreadableRecord miss naming the element.
    template <typename Record>
    static CacheRead<std::vector<Record>> recordsOf(const std::string& key,
                                                    const cloud::Map& snapshot,
                                                    const std::string& listKey, bool skipNonMaps);

    // Writes a miss worth knowing about (not "nothing stored" or "another account's") to the
    // debug console.
    static void report(const std::string& key, CacheMiss miss, const std::string& problem);

private:
    // One record's JSON text appended to `out`.
    static void appendRecord(std::string& out, const cloud::Map& record);

    std::string m_key;
    std::shared_ptr<LocalPreferences> m_preferences;
    std::shared_ptr<SerialLock> m_order;
};

template <typename Record>
PageCacheStore::RecordsText PageCacheStore::recordsText(
    std::shared_ptr<const std::vector<Record>> records) {
    return [records = std::move(records)](std::string& out) mutable {
        out += '[';
        const size_t start = out.size();
        for (size_t i = 0; i < records->size(); ++i) {
            if (i > 0)
                out += ',';
            appendRecord(out, (*records)[i].toMap());
            // Room for the rest at the size of the first ones: a long text is not grown (and
            // copied) by doubling.
            if (i == 63 && records->size() > 128)
                out.reserve(out.size() + (out.size() - start) / 64 * (records->size() - 64) * 21 / 20);
        }
        out += ']';
        records.reset();  // freed on the worker when it held the last reference
    };
}

template <typename Record>
CacheRead<std::vector<Record>> PageCacheStore::recordsOf(const std::string& key,
                                                         const cloud::Map& snapshot,
                                                         const std::string& listKey,
                                                         bool skipNonMaps) {
    std::vector<Record> records;
    const cloud::Value& list = snapshot.get(listKey);
    const cloud::Array empty;
    const cloud::Array& elements = list.isArray() ? list.asArray() : empty;
    for (size_t i = 0; i < elements.size(); ++i) {
        std::string problem;
        if (elements[i].isMap()) {
            try {
                records.push_back(Record::fromMap(elements[i].asMap()));
                continue;
            } catch (const RecordError& e) {
                problem = e.what();
            }
        } else if (skipNonMaps) {
            continue;
        } else {
            problem = "not an object";
        }
        auto miss = CacheRead<std::vector<Record>>::missing(
            CacheMiss::UnreadableRecord, listKey + "[" + std::to_string(i) + "]: " + problem);
        report(key, miss.miss(), miss.problem());
        return miss;
    }
    return CacheRead<std::vector<Record>>::found(std::move(records));
}

}  // namespace ostrel
