#pragma once

// The texts that the offline lists and the page caches keep in the local preferences store,
// behind a small interface so that tests can use a store of their own or one that fails.

#include <memory>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

namespace prefs {
class Preferences;
}

namespace ostrel {

class LocalPreferences {
public:
    virtual ~LocalPreferences() = default;

    // None when the key is absent or holds no text.
    [[nodiscard]] virtual QCoro::Task<std::optional<std::string>> getString(std::string key) = 0;
    // Completes once stored; throws when the store cannot write.
    [[nodiscard]] virtual QCoro::Task<void> setString(std::string key, std::string value) = 0;
    // Completes once the key is gone (absent already is fine); throws when the store cannot
    // write. A store that cannot remove keys says so by throwing.
    [[nodiscard]] virtual QCoro::Task<void> remove(std::string key);

    // The process-wide store, looked up at every call (so a store set with
    // prefs::Preferences::setInstanceForTesting is used from then on).
    static std::shared_ptr<LocalPreferences> shared();
    // One given store.
    static std::shared_ptr<LocalPreferences> of(std::shared_ptr<prefs::Preferences> store);
};

}  // namespace ostrel
