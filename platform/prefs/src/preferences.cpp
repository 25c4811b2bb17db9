#include "prefs/preferences.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QLockFile>
#include <QThreadPool>

#include <exception>
#include <limits>
#include <mutex>
#include <utility>
#include <vector>

#include "async/async.h"
#include "preferences_file.h"
#include "prefs/app_data.h"

namespace prefs {
namespace {

// Every key in the file carries this prefix, so that other entries can live beside ours.
constexpr std::string_view kKeyPrefix = "app.";
constexpr auto kFileName = "preferences.json";

std::string fileKey(std::string_view key) {
    std::string full;
    full.reserve(kKeyPrefix.size() + key.size());
    full.append(kKeyPrefix).append(key);
    return full;
}

// One load of the process-wide store, shared by every getInstance() call that overlaps it.
struct PendingLoad {
    std::vector<async::OneShot<std::shared_ptr<Preferences>>> waiters;
};

struct Instance {
    std::shared_ptr<Preferences> store;
    std::shared_ptr<PendingLoad> pending;
};

Instance& instance() {
    static Instance state;
    return state;
}


// The changes of one write, over the document as it is: values set (none: removed) in the
// order they were first set, so a new key goes to the end as it always has.
struct Changes {
    const detail::Json& doc;
    std::vector<std::pair<std::string, std::optional<detail::Json>>> values;

    std::pair<std::string, std::optional<detail::Json>>* find(const std::string& key) {
        for (auto& value : values) {
            if (value.first == key)
                return &value;
        }
        return nullptr;
    }
    const detail::Json* current(const std::string& key) {
        if (auto* changed = find(key))
            return changed->second ? &*changed->second : nullptr;
        auto it = doc.find(key);
        return it == doc.end() ? nullptr : &*it;
    }
    void set(const std::string& key, std::optional<detail::Json> value) {
        if (auto* changed = find(key))
            changed->second = std::move(value);
        else
            values.emplace_back(key, std::move(value));
    }
    // Leaves out the changes that set what is stored already.
    void dropUnchanged() {
        std::erase_if(values, [&](const auto& value) {
            auto it = doc.find(value.first);
            if (!value.second)
                return it == doc.end();
            return it != doc.end() && *it == *value.second;
        });
    }
};

// One thread writes the files, in the order the writes were asked for. The writes already
// asked for are finished before the application object goes (and the pool waits for them at
// the latest when the program ends).
QThreadPool& writerThread() {
    static QThreadPool pool;
    static const bool single = [] {
        pool.setMaxThreadCount(1);
        qAddPostRoutine([] { writerThread().waitForDone(); });
        return true;
    }();
    (void)single;
    return pool;
}

// Runs `work` on the writer thread; completes on the event loop with its result.
QCoro::Task<void> onWriter(std::function<void()> work) {
    async::OneShot<bool> done;
    writerThread().start([work = std::move(work), done]() mutable {
        std::exception_ptr error;
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        work = nullptr;  // what it holds is freed here, not on the UI thread
        if (QCoreApplication::instance()) {
            async::post([done, error]() mutable {
                if (error)
                    done.reject(error);
                else
                    done.resolve(true);
            });
        }
    });
    co_await done;
}

}  // namespace

struct Preferences::Impl {
    QString path;
    // Held by a write from its first read to its end, and by a read that loads the file again.
    std::mutex writing;
    // Guards doc and seen: what the file held when last read or written, and which version of
    // it that was. A write only takes it to put its result in place.
    mutable std::mutex values;
    detail::Json doc;
    std::optional<detail::FileIdentity> seen;

    QString lockPath() const { return path + QStringLiteral(".lock"); }

    // Runs `f` holding the inter-process lock; throws when it cannot be taken.
    template <typename F>
    void locked(F&& f) const {
        if (!detail::makeFolderOf(path)) {
            throw std::runtime_error("Could not create the folder of the preferences file \"" +
                                     QDir::toNativeSeparators(path).toStdString() + "\"");
        }
        QLockFile lock(lockPath());
        // A lock left by a process that died is taken over at once; a live holder only
        // writes one file.
        if (!lock.tryLock(kLockWaitMs)) {
            throw std::runtime_error("Could not lock the preferences file \"" +
                                     QDir::toNativeSeparators(path).toStdString() + "\"" +
                                     (lock.error() == QLockFile::LockFailedError
                                          ? std::string(": another process holds it")
                                          : std::string()));
        }
        f();
    }

    std::optional<detail::FileIdentity> seenNow() const {
        std::lock_guard guard(values);
        return seen;
    }

    // Reads the file again when another process has replaced it since (holding `writing` and
    // the file lock). Unreadable content written meanwhile is kept aside by the load; the
    // values read before stay.
    void refresh() {
        const auto now = detail::identityOf(path);
        if (!now || now == seenNow())
            return;
        detail::Loaded loaded = detail::loadDocument(path);
        detail::Json old;
        {
            std::lock_guard guard(values);
            if (!loaded.keptAside) {
                old = std::move(doc);
                doc = std::move(loaded.doc);
            }
            seen = loaded.keptAside ? std::nullopt : now;
        }
    }

    // For reads: a file that cannot be locked or read leaves the values read before, and so
    // does a write of this store under way (it reads the file itself).
    void refreshQuietly() {
        const auto now = detail::identityOf(path);
        if (!now || now == seenNow())
            return;
        std::unique_lock guard(writing, std::try_to_lock);
        if (!guard.owns_lock())
            return;
        try {
            locked([&] { refresh(); });
        } catch (const std::exception& e) {
            qWarning().noquote() << "Preferences file" << QDir::toNativeSeparators(path)
                                 << "could not be read again:" << e.what();
        }
    }

    // Calls `f` with the value of `key` (null when absent) under the values' lock.
    template <typename F>
    auto read(std::string_view key, F&& f) {
        refreshQuietly();
        std::lock_guard guard(values);
        auto it = doc.find(fileKey(key));
        return f(it == doc.end() ? nullptr : &*it);
    }

    // A read-modify-write of the file's current content, on the writer thread; the values
    // change only once the file is stored.
    void apply(const std::string& keyForErrors, const std::function<void(Changes&)>& change) {
        std::lock_guard guard(writing);
        locked([&] {
            refresh();
            // Only this write changes doc from here on: it is read without the values' lock.
            Changes changes{doc, {}};
            change(changes);
            changes.dropUnchanged();
            if (changes.values.empty())
                return;
            std::vector<detail::Entry> entries;
            entries.reserve(doc.size() + changes.values.size());
            for (auto it = doc.begin(); it != doc.end(); ++it) {
                if (auto* changed = changes.find(it.key())) {
                    if (changed->second)
                        entries.push_back({&it.key(), &*changed->second});
                } else {
                    entries.push_back({&it.key(), &*it});
                }
            }
            for (const auto& [key, value] : changes.values) {
                if (value && !doc.contains(key))
                    entries.push_back({&key, &*value});
            }
            detail::writeDocument(path, entries, keyForErrors);
            const auto written = detail::identityOf(path);
            // The values replaced are freed here, after the lock, on this thread.
            std::vector<detail::Json> replaced;
            std::lock_guard put(values);
            for (auto& [key, value] : changes.values) {
                auto it = doc.find(key);
                if (it != doc.end()) {
                    replaced.push_back(std::move(*it));
                    if (value)
                        *it = std::move(*value);
                    else
                        doc.erase(it);
                } else if (value) {
                    doc[key] = std::move(*value);
                }
            }
            seen = written;
        });
    }

    void store(const std::string& key, std::optional<detail::Json> value) {
        const std::string full = fileKey(key);
        apply(full, [&](Changes& changes) { changes.set(full, std::move(value)); });
    }

    static constexpr int kLockWaitMs = 10000;
};

std::optional<std::string> Preferences::Editor::getString(std::string_view key) const {
    const auto view = peekString(key);
    return view ? std::optional<std::string>(std::string(*view)) : std::nullopt;
}

std::optional<std::string_view> Preferences::Editor::peekString(std::string_view key) const {
    const detail::Json* value = static_cast<Changes*>(m_edit)->current(fileKey(key));
    if (!value || !value->is_string())
        return std::nullopt;
    return std::string_view(value->get_ref<const std::string&>());
}

void Preferences::Editor::setString(std::string_view key, std::string value) {
    static_cast<Changes*>(m_edit)->set(fileKey(key), detail::Json(std::move(value)));
}

void Preferences::Editor::setInt(std::string_view key, int64_t value) {
    static_cast<Changes*>(m_edit)->set(fileKey(key), detail::Json(value));
}

void Preferences::Editor::remove(std::string_view key) {
    static_cast<Changes*>(m_edit)->set(fileKey(key), std::nullopt);
}

Preferences::Preferences(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
Preferences::~Preferences() = default;

std::shared_ptr<Preferences> Preferences::open(const QString& filePath) {
    auto impl = std::make_unique<Impl>();
    impl->path = filePath;
    const auto load = [&] {
        // The version is taken before the read: a file another process writes in between
        // then reads as changed, and its content is read again before the first write.
        const auto before = detail::identityOf(filePath);
        detail::Loaded loaded = detail::loadDocument(filePath);
        impl->doc = std::move(loaded.doc);
        impl->seen = loaded.keptAside ? std::nullopt : before;
    };
    // Without a file there is nothing to keep aside, and a missing folder is made by the
    // first write.
    if (detail::identityOf(filePath))
        impl->locked(load);
    else
        load();
    return std::shared_ptr<Preferences>(new Preferences(std::move(impl)));
}

QCoro::Task<std::shared_ptr<Preferences>> Preferences::getInstance() {
    Instance& state = instance();
    if (state.store)
        co_return std::shared_ptr<Preferences>(state.store);  // QCoro moves from a returned lvalue
    if (auto pending = state.pending) {
        async::OneShot<std::shared_ptr<Preferences>> result;
        pending->waiters.push_back(result);
        co_return co_await result;
    }

    auto load = std::make_shared<PendingLoad>();
    state.pending = load;
    const QString path = QDir(applicationDataFolder()).filePath(QLatin1String(kFileName));
    // Lets every caller of this turn join the one load.
    co_await async::nextTick();

    std::shared_ptr<Preferences> store;
    std::exception_ptr error;
    try {
        store = open(path);
    } catch (...) {
        // Held until the waiters have the error too; rethrowing here would leave them suspended.
        error = std::current_exception();
    }
    // A reset while loading leaves the newer state alone.
    if (state.pending == load) {
        // Cleared after a failed open() too, so the next getInstance() tries the file again
        // instead of joining a finished load.
        state.pending.reset();
        if (store)
            state.store = store;
    }
    // Nobody can join any more, since state.pending no longer points at this load, so the vector
    // does not grow under the loop. After a reset in mid-load the waiters still get the store this
    // load opened.
    for (auto& waiter : load->waiters) {
        if (error) {
            waiter.reject(error);
        } else {
            waiter.resolve(store);
        }
    }
    if (error)
        std::rethrow_exception(error);
    co_return store;
}

std::shared_ptr<Preferences> Preferences::openForTesting(QString filePath) {
    return open(filePath);
}

void Preferences::setInstanceForTesting(std::shared_ptr<Preferences> store) {
    Instance& state = instance();
    state.pending.reset();
    state.store = std::move(store);
}

void Preferences::resetInstanceForTesting() {
    setInstanceForTesting(nullptr);
}

std::optional<std::string> Preferences::getString(std::string_view key) const {
    return m_impl->read(key, [](const detail::Json* value) -> std::optional<std::string> {
        if (!value || !value->is_string())
            return std::nullopt;
        return value->get_ref<const std::string&>();
    });
}

std::optional<int64_t> Preferences::getInt(std::string_view key) const {
    return m_impl->read(key, [](const detail::Json* value) -> std::optional<int64_t> {
        if (!value)
            return std::nullopt;
        if (value->is_number_unsigned()) {
            // Non-negative integers parse as unsigned; those beyond int64 are not ours.
            const auto u = value->get<uint64_t>();
            if (u > uint64_t(std::numeric_limits<int64_t>::max()))
                return std::nullopt;
            return int64_t(u);
        }
        if (value->is_number_integer())
            return value->get<int64_t>();
        return std::nullopt;
    });
}

// Each write is handed to the writer thread when it is asked for, so writes keep their order.
QCoro::Task<void> Preferences::setString(std::string key, std::string value) {
    auto self = shared_from_this();  // a write outlives its caller's reference
    auto writing = onWriter([self, key = std::move(key), value = std::move(value)]() mutable {
        self->m_impl->store(key, detail::Json(std::move(value)));
    });
    co_await std::move(writing);
}

QCoro::Task<void> Preferences::setInt(std::string key, int64_t value) {
    auto self = shared_from_this();
    auto writing = onWriter([self, key = std::move(key), value] {
        self->m_impl->store(key, detail::Json(value));
    });
    co_await std::move(writing);
}

QCoro::Task<void> Preferences::remove(std::string key) {
    auto self = shared_from_this();
    auto writing =
        onWriter([self, key = std::move(key)] { self->m_impl->store(key, std::nullopt); });
    co_await std::move(writing);
}

QCoro::Task<void> Preferences::edit(std::function<void(Editor&)> change) {
    auto self = shared_from_this();
    auto writing = onWriter([self, change = std::move(change)] {
        self->m_impl->apply("(edit)", [&](Changes& changes) {
            Editor editor(&changes);
            change(editor);
        });
    });
    co_await std::move(writing);
}

QString Preferences::filePath() const {
    return m_impl->path;
}

}  // namespace prefs
