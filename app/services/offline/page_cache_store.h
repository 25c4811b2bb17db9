#pragma once

// The one JSON snapshot of a page cache under its preferences key: written with the account
// id and given back only to that account. Reads never fail: every problem with the stored
// text is a miss with its reason. Writes are edits of the preferences store (its lock spans
// the read and the write, across processes too); the text is made inside the edit on the
// store's writer thread, straight from the records, and what a write frees is freed there too. Operations on one key run one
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

    // Where a snapshot's text goes as it is made: compared with the stored text on the way, and
    // kept only from the first difference on, so that a page stored already costs no second
    // copy of its text.
    class TextSink {
    public:
        explicit TextSink(std::optional<std::string_view> stored);
        void append(std::string_view text);
        // Room for `more` bytes, where the text is kept: a long one is then not grown (and
        // copied) by doubling.
        void reserve(size_t more);
        size_t size() const { return m_diverged ? m_text.size() : m_matched; }
        // Whether everything appended so far is exactly the stored text's beginning.
        bool matches() const { return !m_diverged; }
        // Whether everything appended is the whole stored text.
        bool matchesWhole() const { return !m_diverged && m_matched == m_stored.size(); }
        // The text appended (the stored one's part as well).
        std::string take();

    private:
        std::string_view m_stored;
        size_t m_matched = 0;
        bool m_diverged = false;
        std::string m_text;
    };

    // Appends the records' JSON array; runs on the preferences store's writer thread, so it
    // owns what it reads (see recordsText).
    using RecordsText = std::function<void(TextSink& out)>;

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
    return [records = std::move(records)](TextSink& out) mutable {
        std::string one;
        out.append("[");
        for (size_t i = 0; i < records->size(); ++i) {
            one.clear();
            if (i > 0)
                one += ',';
            appendRecord(one, (*records)[i].toMap());
            out.append(one);
            if (i == 63 && records->size() > 128)
                out.reserve(out.size() / 64 * (records->size() - 64) * 21 / 20);
        }
        out.append("]");
        records.reset();  // freed on the writer thread when it held the last reference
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
