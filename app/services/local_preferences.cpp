/*
 * Adapts prefs::Preferences to the LocalPreferences interface in two ways: one class looks the
 * instance up at each call, the other holds the store it was given. Reads and writes pass straight
 * through, while the edits of both go through editStore, which wraps the store's editor so that
 * the callback sees only the Edit interface. The base class supplies fallbacks for removal and for
 * reading without a copy.
 */
#include "services/local_preferences.h"

#include <prefs/preferences.h>

#include <stdexcept>

namespace ostrel {
namespace {

// Lives only for one call of the edit callback, since it refers to the store's editor without
// owning it. peekString goes to the editor, so the base class's list of copies stays empty here.
class EditOfStore final : public LocalPreferences::Edit {
public:
    explicit EditOfStore(prefs::Preferences::Editor& editor) : m_editor(editor) {}
    std::optional<std::string> getString(const std::string& key) override {
        return m_editor.getString(key);
    }
    void setString(const std::string& key, std::string value) override {
        m_editor.setString(key, std::move(value));
    }
    std::optional<std::string_view> peekString(const std::string& key) override {
        return m_editor.peekString(key);
    }

private:
    prefs::Preferences::Editor& m_editor;
};

// Takes the store by value so that the coroutine frame owns a share of it until the edit has
// finished.
QCoro::Task<void> editStore(std::shared_ptr<prefs::Preferences> store,
                            std::function<void(LocalPreferences::Edit&)> change) {
    auto adapted = [change = std::move(change)](prefs::Preferences::Editor& editor) {
        EditOfStore edit(editor);
        change(edit);
    };
    auto editing = store->edit(std::move(adapted));
    co_await std::move(editing);
}

class SharedStore final : public LocalPreferences {
public:
    QCoro::Task<std::optional<std::string>> getString(std::string key) override {
        auto store = co_await prefs::Preferences::getInstance();
        co_return store->getString(key);
    }
    QCoro::Task<void> setString(std::string key, std::string value) override {
        auto store = co_await prefs::Preferences::getInstance();
        auto write = store->setString(std::move(key), std::move(value));
        co_await std::move(write);
    }
    QCoro::Task<void> remove(std::string key) override {
        auto store = co_await prefs::Preferences::getInstance();
        auto removal = store->remove(std::move(key));
        co_await std::move(removal);
    }
    QCoro::Task<void> edit(std::function<void(Edit&)> change) override {
        auto store = co_await prefs::Preferences::getInstance();
        auto editing = editStore(store, std::move(change));
        co_await std::move(editing);
    }
};

class GivenStore final : public LocalPreferences {
public:
    explicit GivenStore(std::shared_ptr<prefs::Preferences> store) : m_store(std::move(store)) {}

    QCoro::Task<std::optional<std::string>> getString(std::string key) override {
        co_return m_store->getString(key);
    }
    QCoro::Task<void> setString(std::string key, std::string value) override {
        // The local share keeps the store alive should this object be destroyed while the write is
        // suspended.
        auto store = m_store;
        auto write = store->setString(std::move(key), std::move(value));
        co_await std::move(write);
    }
    QCoro::Task<void> remove(std::string key) override {
        auto store = m_store;
        auto removal = store->remove(std::move(key));
        co_await std::move(removal);
    }
    QCoro::Task<void> edit(std::function<void(Edit&)> change) override {
        auto editing = editStore(m_store, std::move(change));
        co_await std::move(editing);
    }

private:
    std::shared_ptr<prefs::Preferences> m_store;
};

}  // namespace

// Moves the text into a list owned by the edit and returns a view of that element. A std::list
// never relocates its elements, so views from earlier calls stay valid as more are added; a
// growing vector would break them. Each call adds an element, even for a key already peeked.
std::optional<std::string_view> LocalPreferences::Edit::peekString(const std::string& key) {
    auto text = getString(key);
    if (!text)
        return std::nullopt;
    return std::string_view(m_peeked.emplace_back(std::move(*text)));
}

QCoro::Task<void> LocalPreferences::remove(std::string key) {
    // The co_return below makes this a coroutine, so the exception is held in the task and reaches
    // the caller at co_await; without it the call itself would throw.
    throw std::logic_error("This preferences store cannot remove \"" + key + "\".");
    co_return;
}

std::shared_ptr<LocalPreferences> LocalPreferences::shared() {
    static const auto store = std::make_shared<SharedStore>();
    return store;
}

std::shared_ptr<LocalPreferences> LocalPreferences::of(std::shared_ptr<prefs::Preferences> store) {
    return std::make_shared<GivenStore>(std::move(store));
}

}  // namespace ostrel
