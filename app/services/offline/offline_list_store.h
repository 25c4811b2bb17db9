#pragma once

// One list of offline work kept as a JSON array text under one preferences key (the offline
// queue and the pending offline sales). Every change is one edit of the store: it reads the
// stored text afresh, changes it and writes it back whole under the store's lock (shared with
// other processes on the same store), so overlapping changes never lose one another.
//
// Stored text that cannot be read as an array of objects reads as the objects it still holds
// (none when it does not parse); before the next write replaces such text, the original is
// kept under "<key>_corrupt_<microseconds>" so that nothing is lost silently.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include <cloud/value.h>

#include "services/local_preferences.h"

namespace ostrel {

class OfflineListStore {
public:
    OfflineListStore(std::string key, std::shared_ptr<LocalPreferences> preferences);

    const std::string& key() const { return m_key; }

    // The stored object entries in order, each as a map. Never fails on bad stored text; an
    // object holding a value that has no document form (an integer beyond 64 bits) is left
    // out here but stays stored.
    [[nodiscard]] QCoro::Task<std::vector<cloud::Map>> entries();

    // Appends `build(operationId)` and returns the id: `idPrefix` followed by the current time
    // in microseconds, moved on by one while the list already holds that id (a coarse clock or
    // two appends in one microsecond must not give two entries the same id).
    [[nodiscard]] QCoro::Task<std::string> append(
        std::string idPrefix, std::function<cloud::Map(const std::string& operationId)> build);

    // Removes every entry whose `operationId` is this text; false, and nothing written, when
    // there was none.
    [[nodiscard]] QCoro::Task<bool> remove(std::string operationId);

    // Writes `entries` as the whole list.
    [[nodiscard]] QCoro::Task<void> replace(std::vector<cloud::Map> entries);

    // Moves every entry whose `operationId` is this text to the end of `target`, with the
    // fields of `set` set and those named in `drop` left out, in one edit of the store (both
    // lists must live in this list's store): the entry is in one list or the other, never in
    // both or neither. False, and nothing written, when there was none.
    [[nodiscard]] QCoro::Task<bool> moveTo(const OfflineListStore& target,
                                           std::string operationId, cloud::Map set,
                                           std::vector<std::string> drop);

    static constexpr const char* kCorruptSuffix = "_corrupt_";

private:
    std::string m_key;
    std::shared_ptr<LocalPreferences> m_preferences;
};

}  // namespace ostrel
