#include "services/offline/offline_list_store.h"

#include <QDebug>

#include <optional>
#include <set>
#include <utility>

#include <nlohmann/json.hpp>

#include "models/date_time.h"
#include "models/json_value.h"

namespace ostrel {
namespace {

using Json = nlohmann::ordered_json;

// What a read found: the object entries, and the original text when it held anything else.
struct Contents {
    Json entries = Json::array();
    std::optional<std::string> unreadableText;
};

void reportUnreadable(const std::string& key, const std::string& problem) {
    qWarning().noquote() << "OFFLINE LIST UNREADABLE:" << QString::fromStdString(key) << "-"
                         << QString::fromStdString(problem);
}

QCoro::Task<Contents> readList(std::shared_ptr<LocalPreferences> preferences, std::string key) {
    Contents contents;
    auto getting = preferences->getString(key);
    const std::optional<std::string> text = co_await std::move(getting);
    if (!text || text->empty())
        co_return contents;

    Json parsed;
    try {
        parsed = Json::parse(*text);
    } catch (const Json::parse_error& e) {
        // The byte offset only: the parser's own text quotes the stored content.
        reportUnreadable(key, "not valid JSON (error at byte " + std::to_string(e.byte) + ")");
        contents.unreadableText = *text;
        co_return contents;
    }
    if (!parsed.is_array()) {
        reportUnreadable(key, std::string("a JSON ") + parsed.type_name() + ", not an array");
        contents.unreadableText = *text;
        co_return contents;
    }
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
    co_return contents;
}

std::string dumpList(const std::string& key, const Json& entries) {
    try {
        return entries.dump();
    } catch (const Json::exception& e) {
        throw JsonError("Cannot write the list " + key + ": " + e.what());
    }
}

// Keeps unreadable text aside, then writes the new list. A failure of either leaves the
// stored list as it was.
QCoro::Task<void> writeList(std::shared_ptr<LocalPreferences> preferences, std::string key,
                            std::optional<std::string> unreadableText, Json entries) {
    std::string text = dumpList(key, entries);
    if (unreadableText) {
        int64_t micros = DateTime::now().microsecondsSinceEpoch();
        std::string asideKey;
        for (;;) {
            asideKey = key + OfflineListStore::kCorruptSuffix + std::to_string(micros++);
            auto looking = preferences->getString(asideKey);
            auto taken = co_await std::move(looking);
            if (!taken)
                break;
        }
        auto keep = preferences->setString(asideKey, std::move(*unreadableText));
        co_await std::move(keep);
        qWarning().noquote() << "OFFLINE LIST KEPT ASIDE:" << QString::fromStdString(key) << "->"
                             << QString::fromStdString(asideKey);
    }
    auto write = preferences->setString(std::move(key), std::move(text));
    co_await std::move(write);
}

bool hasId(const Json& entry, const std::string& id) {
    auto it = entry.find("operationId");
    return it != entry.end() && it->is_string() && it->get_ref<const std::string&>() == id;
}

}  // namespace

OfflineListStore::OfflineListStore(std::string key, std::shared_ptr<LocalPreferences> preferences)
    : m_key(std::move(key)),
      m_preferences(std::move(preferences)),
      m_lock(SerialLock::forKey(m_key)) {}

QCoro::Task<std::vector<cloud::Map>> OfflineListStore::entries() {
    auto lock = m_lock;
    auto acquiring = lock->acquire();
    auto guard = co_await acquiring;
    auto reading = readList(m_preferences, m_key);
    Contents contents = co_await std::move(reading);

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
    auto lock = m_lock;
    auto acquiring = lock->acquire();
    auto guard = co_await acquiring;
    auto reading = readList(m_preferences, m_key);
    Contents contents = co_await std::move(reading);

    std::set<std::string> taken;
    for (const Json& entry : contents.entries) {
        auto it = entry.find("operationId");
        if (it != entry.end() && it->is_string())
            taken.insert(it->get<std::string>());
    }
    int64_t micros = DateTime::now().microsecondsSinceEpoch();
    std::string operationId = idPrefix + std::to_string(micros);
    while (taken.count(operationId))
        operationId = idPrefix + std::to_string(++micros);

    contents.entries.push_back(toJson(build(operationId)));
    auto writing = writeList(m_preferences, m_key, std::move(contents.unreadableText),
                             std::move(contents.entries));
    co_await std::move(writing);
    co_return operationId;
}

QCoro::Task<bool> OfflineListStore::remove(std::string operationId) {
    auto lock = m_lock;
    auto acquiring = lock->acquire();
    auto guard = co_await acquiring;
    auto reading = readList(m_preferences, m_key);
    Contents contents = co_await std::move(reading);

    Json kept = Json::array();
    bool removed = false;
    for (auto& entry : contents.entries) {
        if (hasId(entry, operationId))
            removed = true;
        else
            kept.push_back(std::move(entry));
    }
    if (!removed)
        co_return false;
    auto writing =
        writeList(m_preferences, m_key, std::move(contents.unreadableText), std::move(kept));
    co_await std::move(writing);
    co_return true;
}

QCoro::Task<void> OfflineListStore::replace(std::vector<cloud::Map> entries) {
    auto lock = m_lock;
    auto acquiring = lock->acquire();
    auto guard = co_await acquiring;
    auto reading = readList(m_preferences, m_key);
    Contents contents = co_await std::move(reading);

    Json list = Json::array();
    for (const auto& entry : entries)
        list.push_back(toJson(entry));
    auto writing =
        writeList(m_preferences, m_key, std::move(contents.unreadableText), std::move(list));
    co_await std::move(writing);
}

}  // namespace ostrel
