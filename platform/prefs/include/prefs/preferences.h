#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <qcoro/qcorotask.h>

#include "prefs/prefs_export.h"

namespace prefs {

// Key-value store kept in <applicationDataFolder>/preferences.json. Values are texts or integers.
// All calls come from the UI thread. Writes run on the store's one writer thread, in the order
// they were asked for, so a large file never holds up the UI; they complete on the event loop
// once the file is stored. A failed write throws std::runtime_error and leaves the values as
// they were.
//
// Several processes may share the file: every write re-reads the file's current content and
// writes it back under an inter-process lock (preferences.json.lock beside it), so keys another
// process wrote survive, and reads see the file's current content.
class OSTREL_PREFS_EXPORT Preferences : public std::enable_shared_from_this<Preferences> {
public:
    // The values an edit reads and changes: the file's current content, under the lock.
    class OSTREL_PREFS_EXPORT Editor {
    public:
        std::optional<std::string> getString(std::string_view key) const;
        // The text without a copy; valid until this edit changes that key or ends.
        std::optional<std::string_view> peekString(std::string_view key) const;
        void setString(std::string_view key, std::string value);
        void setInt(std::string_view key, int64_t value);
        void remove(std::string_view key);

    private:
        friend class Preferences;
        explicit Editor(void* edit) : m_edit(edit) {}
        void* m_edit;
    };

    // The process-wide store; the first call loads it and overlapping first calls share that load.
    [[nodiscard]] static QCoro::Task<std::shared_ptr<Preferences>> getInstance();

    // A store of its own on `filePath`, loaded at once (not the process-wide one).
    static std::shared_ptr<Preferences> openForTesting(QString filePath);
    // Makes getInstance() return `store` from now on.
    static void setInstanceForTesting(std::shared_ptr<Preferences> store);
    // Forgets the process-wide store; the next getInstance() loads the file again.
    static void resetInstanceForTesting();

    ~Preferences();
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    // None when the key is absent or holds a value of another type.
    std::optional<std::string> getString(std::string_view key) const;
    std::optional<int64_t> getInt(std::string_view key) const;

    [[nodiscard]] QCoro::Task<void> setString(std::string key, std::string value);
    [[nodiscard]] QCoro::Task<void> setInt(std::string key, int64_t value);
    [[nodiscard]] QCoro::Task<void> remove(std::string key);
    // Runs `change` on the file's current content under the lock and stores the result in one
    // write (none when nothing changed). `change` runs on the writer thread: it must not touch
    // what belongs to the UI thread. A `change` that throws stores nothing; its exception is the
    // task's.
    [[nodiscard]] QCoro::Task<void> edit(std::function<void(Editor&)> change);

    QString filePath() const;

private:
    struct Impl;
    explicit Preferences(std::unique_ptr<Impl> impl);
    static std::shared_ptr<Preferences> open(const QString& filePath);

    std::unique_ptr<Impl> m_impl;
};

}  // namespace prefs
