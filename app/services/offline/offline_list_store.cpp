/*
 * Turns a JSON array text into entries and back, and makes each change of it inside one
 * preferences edit. A change parses the text stored at that moment, alters the entries in memory
 * and hands them to writeList, which also saves text that could not be fully read. Parsing reports
 * problems in its result instead of throwing, whereas a failure to write throws out of the edit,
 * which then stores nothing. The edit callbacks refer to locals of their coroutine, so each edit
 * must be awaited before the coroutine returns.
 */
#include "services/offline/offline_list_store.h"

#include <QDebug>

#include <optional>
#include <set>
#include <utility>

#include <nlohmann/json.hpp>

#include <prefs/json_depth.h>

#include "models/date_time.h"
#include "models/json_value.h"

namespace ostrel {
namespace {

using Json = nlohmann::ordered_json;

// What a read found: the object entries, and the original text when it held anything else.
struct Contents {
    // Starts as an array because a default Json is null, and an emptied list must be written as
    // "[]", not "null".
    Json entries = Json::array();
    std::optional<std::string> unreadableText;
};

void reportUnreadable(const std::string& key, const std::string& problem) {
    qWarning().noquote() << "OFFLINE LIST UNREADABLE:" << QString::fromStdString(key) << "-"
                         << QString::fromStdString(problem);
}

Contents parseList(const std::string& key, const std::optional<std::string>& text) {
    Contents contents;
    // Absent or empty text is a plain empty list: no unreadable text is set, so the next write
    // keeps nothing aside.
    if (!text || text->empty())
        return contents;
    // Checked on the raw text before any tree is built, because writing a tree out recurses once
    // per level and deep nesting could exhaust the stack.
    if (prefs::nestsDeeperThan(*text)) {
        reportUnreadable(key, "nested deeper than " + std::to_string(prefs::kMaxJsonDepth) +
                                  " levels");
        contents.unreadableText = *text;
        return contents;
    }
    Json parsed;
    try {
        parsed = Json::parse(*text);
    } catch (const Json::parse_error& e) {
        // The byte offset only: the parser's own text quotes the stored content.
        reportUnreadable(key, "not valid JSON (error at byte " + std::to_string(e.byte) + ")");
        contents.unreadableText = *text;
        return contents;
    } catch (const Json::exception&) {
        // A literal such as 1e999 raises out_of_range, not parse_error. This handler names the
        // common base class, so it must come after the narrower one.
        reportUnreadable(key, "it holds a number beyond the range of a double");
        contents.unreadableText = *text;
        return contents;
    }
    if (!parsed.is_array()) {
        reportUnreadable(key, std::string("a JSON ") + parsed.type_name() + ", not an array");
        contents.unreadableText = *text;
        return contents;
    }
    // Entries that are objects survive their neighbours: [{"a":1}, 5, {"b":2}] gives two entries
    // and a dropped count of 1. The whole original text is then kept too, since the next write
    // would lose the 5.
    size_t dropped = 0;
    for (auto& element : parsed) {
        if (element.is_object())
            contents.entries.push_back(std::move(element));
        else
            ++dropped;
    }
    if (dropped > 0) {
        reportUnreadable(key, std::to_string(dropped) + " entries are not objects");
        contents.unreadableText = *text;
    }
    return contents;
}

// Writing can fail on a string that is not valid UTF-8; the error is rethrown as JsonError with
// the list's key.
std::string dumpList(const std::string& key, const Json& entries) {
    try {
        return entries.dump();
    } catch (const Json::exception& e) {
        throw JsonError("Cannot write the list " + key + ": " + e.what());
    }
}

// Keeps unreadable text aside, then writes the new list, both in the one edit: a failure of
// either leaves the stored list as it was.
void writeList(LocalPreferences::Edit& edit, const std::string& key,
               std::optional<std::string> unreadableText, const Json& entries) {
    // Made before the first setString, so entries that cannot be written fail before the edit has
    // changed anything.
    std::string text = dumpList(key, entries);
    if (unreadableText) {
        int64_t micros = DateTime::now().microsecondsSinceEpoch();
        std::string asideKey;
        // The current time is tried first and then each following microsecond, so an earlier kept
        // text is never overwritten: if the name ending in 1700 is taken, the next one tried ends
        // in 1701.
        do {
            asideKey = key + OfflineListStore::kCorruptSuffix + std::to_string(micros++);
        } while (edit.getString(asideKey));
        edit.setString(asideKey, std::move(*unreadableText));
        qWarning().noquote() << "OFFLINE LIST KEPT ASIDE:" << QString::fromStdString(key) << "->"
                             << QString::fromStdString(asideKey);
    }
    edit.setString(key, std::move(text));
}

// The type is tested before get_ref, which throws on a mismatch. An entry without the field, or
// with the number 5 where "5" is sought, simply does not match.
bool hasId(const Json& entry, const std::string& id) {
    auto it = entry.find("operationId");
    return it != entry.end() && it->is_string() && it->get_ref<const std::string&>() == id;
}

}  // namespace

OfflineListStore::OfflineListStore(std::string key, std::shared_ptr<LocalPreferences> preferences)
    : m_key(std::move(key)), m_preferences(std::move(preferences)) {}

// Reads outside any edit and writes nothing, so unreadable text stays where it is until a later
// change replaces it.
QCoro::Task<std::vector<cloud::Map>> OfflineListStore::entries() {
    auto getting = m_preferences->getString(m_key);
    const std::optional<std::string> text = co_await std::move(getting);
    Contents contents = parseList(m_key, text);

    std::vector<cloud::Map> out;
    out.reserve(contents.entries.size());
    for (const Json& entry : contents.entries) {
        try {
            out.push_back(mapFromJson(entry));
        } catch (const JsonError& e) {
            reportUnreadable(m_key, std::string("an entry is left out: ") + e.what());
        }
    }
    co_return out;
}

QCoro::Task<std::string> OfflineListStore::append(
    std::string idPrefix, std::function<cloud::Map(const std::string& operationId)> build) {
    // A copy in the coroutine frame, so the callback does not depend on this object still existing
    // when it runs.
    const std::string key = m_key;
    std::string operationId;
    auto change = [&](LocalPreferences::Edit& edit) {
        Contents contents = parseList(key, edit.getString(key));
        std::set<std::string> taken;
        for (const Json& entry : contents.entries) {
            auto it = entry.find("operationId");
            if (it != entry.end() && it->is_string())
                taken.insert(it->get<std::string>());
        }
        int64_t micros = DateTime::now().microsecondsSinceEpoch();
        // With the prefix "offline_", a clock at 1000 and a list holding offline_1000 and
        // offline_1001, the loop settles on offline_1002. The list was read in this same edit, so
        // no other writer can take the id in between.
        operationId = idPrefix + std::to_string(micros);
        while (taken.count(operationId))
            operationId = idPrefix + std::to_string(++micros);
        // The caller's build runs here, inside the edit and under its lock. If it or the
        // conversion throws, nothing is stored.
        contents.entries.push_back(toJson(build(operationId)));
        writeList(edit, key, std::move(contents.unreadableText), contents.entries);
    };
    auto editing = m_preferences->edit(change);
    co_await std::move(editing);
    co_return std::string(operationId);
}

QCoro::Task<bool> OfflineListStore::remove(std::string operationId) {
    const std::string key = m_key;
    bool removed = false;
    auto change = [&](LocalPreferences::Edit& edit) {
        Contents contents = parseList(key, edit.getString(key));
        Json kept = Json::array();
        for (auto& entry : contents.entries) {
            if (hasId(entry, operationId))
                removed = true;
            else
                kept.push_back(std::move(entry));
        }
        // Without a match nothing is set, so even unreadable text stays in place and no copy is
        // put aside.
        if (removed)
            writeList(edit, key, std::move(contents.unreadableText), kept);
    };
    auto editing = m_preferences->edit(change);
    co_await std::move(editing);
    co_return bool(removed);
}

QCoro::Task<void> OfflineListStore::replace(std::vector<cloud::Map> entries) {
    const std::string key = m_key;
    // Converted before the edit begins, so a value without a JSON form fails without taking the
    // store's lock.
    Json list = Json::array();
    for (const auto& entry : entries)
        list.push_back(toJson(entry));
    auto change = [&](LocalPreferences::Edit& edit) {
        // The old entries are discarded; parsing serves only to learn whether the old text must be
        // kept aside.
        Contents contents = parseList(key, edit.getString(key));
        writeList(edit, key, std::move(contents.unreadableText), list);
    };
    auto editing = m_preferences->edit(change);
    co_await std::move(editing);
}

QCoro::Task<bool> OfflineListStore::moveTo(const OfflineListStore& target,
                                           std::string operationId, cloud::Map set,
                                           std::vector<std::string> drop) {
    const std::string fromKey = m_key;
    // The target is a reference, so its key is copied before the first suspension and the target
    // is not used afterwards.
    const std::string toKey = target.key();
    Json fields = toJson(set);
    bool moved = false;
    auto change = [&](LocalPreferences::Edit& edit) {
        Contents from = parseList(fromKey, edit.getString(fromKey));
        Contents to = parseList(toKey, edit.getString(toKey));
        Json kept = Json::array();
        for (auto& entry : from.entries) {
            if (!hasId(entry, operationId)) {
                kept.push_back(std::move(entry));
                continue;
            }
            // Dropping comes before setting, so a field named in both ends up with the value from
            // set. The values are copied, not moved, because several entries may carry the same
            // id.
            for (const auto& name : drop)
                entry.erase(name);
            for (auto it = fields.begin(); it != fields.end(); ++it)
                entry[it.key()] = it.value();
            to.entries.push_back(std::move(entry));
            moved = true;
        }
        if (!moved)
            return;
        // Both lists are set in the same edit, so if the second cannot be written, the first is
        // not stored either.
        writeList(edit, fromKey, std::move(from.unreadableText), kept);
        writeList(edit, toKey, std::move(to.unreadableText), to.entries);
    };
    auto editing = m_preferences->edit(change);
    co_await std::move(editing);
    co_return bool(moved);
}

}  // namespace ostrel
