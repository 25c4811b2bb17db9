#pragma once

// The texts that the offline lists and the page caches keep in the local preferences store,
// behind a small interface so that tests can use a store of their own or one that fails.

#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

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

    // The texts one edit reads and writes: the store's current content.
    class Edit {
    public:
        virtual ~Edit() = default;
        virtual std::optional<std::string> getString(const std::string& key) = 0;
        virtual void setString(const std::string& key, std::string value) = 0;
        // The text without a copy where the store can give one (large page caches); valid
        // until this edit sets that key or ends.
        virtual std::optional<std::string_view> peekString(const std::string& key);

    private:
        std::list<std::string> m_peeked;
    };
    // Runs `change` on the current content and stores what it set in one write, holding the
    // store's lock throughout (other processes on the same store included), so that a read
    // and the write that follows it can never lose another writer's change. A `change` that
    // throws stores nothing. `change` may run on the store's writer thread: it must not touch
    // what belongs to the UI thread, and what it holds is freed there.
    [[nodiscard]] virtual QCoro::Task<void> edit(std::function<void(Edit&)> change) = 0;

    // The process-wide store, looked up at every call (so a store set with
    // prefs::Preferences::setInstanceForTesting is used from then on).
    static std::shared_ptr<LocalPreferences> shared();
    // One given store.
    static std::shared_ptr<LocalPreferences> of(std::shared_ptr<prefs::Preferences> store);
};

}  // namespace ostrel
