#include "prefs/preferences.h"

#include <QDebug>
#include <QDir>
#include <QLockFile>

#include <exception>
#include <limits>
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

}  // namespace

struct Preferences::Impl {
    QString path;
    // What the file held when last read or written, and which version of it that was.
    mutable detail::Json doc;
    mutable std::optional<detail::FileIdentity> seen;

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

    // Reads the file again when another process has replaced it since. Unreadable content
    // written meanwhile is kept aside by the load; the values read before stay.
    void refresh() const {
        const auto now = detail::identityOf(path);
        if (!now || now == seen)
            return;
        detail::Loaded loaded = detail::loadDocument(path);
        if (!loaded.keptAside)
            doc = std::move(loaded.doc);
        seen = loaded.keptAside ? std::nullopt : now;
    }

    // For reads: a file that cannot be locked or read leaves the values read before.
    void refreshQuietly() const {
        const auto now = detail::identityOf(path);
        if (!now || now == seen)
            return;
        try {
            locked([&] { refresh(); });
        } catch (const std::exception& e) {
            qWarning().noquote() << "Preferences file" << QDir::toNativeSeparators(path)
                                 << "could not be read again:" << e.what();
        }
    }

    const detail::Json* find(std::string_view key) const {
        refreshQuietly();
        auto it = doc.find(fileKey(key));
        return it == doc.end() ? nullptr : &*it;
    }

    // A read-modify-write of the file's current content; the values change only once the file
    // is stored.
    void apply(const std::string& keyForErrors, const std::function<void(detail::Json&)>& change) {
        locked([&] {
            refresh();
            detail::Json next = doc;
            change(next);
            if (next == doc)
                return;
            detail::writeDocument(path, next, keyForErrors);
            doc = std::move(next);
            seen = detail::identityOf(path);
        });
    }

    void store(const std::string& key, std::optional<detail::Json> value) {
        const std::string full = fileKey(key);
        apply(full, [&](detail::Json& next) {
            if (value)
                next[full] = std::move(*value);
            else
                next.erase(full);
        });
    }

    static constexpr int kLockWaitMs = 10000;
};

std::optional<std::string> Preferences::Editor::getString(std::string_view key) const {
    const auto& doc = *static_cast<const detail::Json*>(m_doc);
    auto it = doc.find(fileKey(key));
    if (it == doc.end() || !it->is_string())
        return std::nullopt;
    return it->get_ref<const std::string&>();
}

void Preferences::Editor::setString(std::string_view key, std::string value) {
    (*static_cast<detail::Json*>(m_doc))[fileKey(key)] = std::move(value);
}

void Preferences::Editor::setInt(std::string_view key, int64_t value) {
    (*static_cast<detail::Json*>(m_doc))[fileKey(key)] = value;
}

void Preferences::Editor::remove(std::string_view key) {
    static_cast<detail::Json*>(m_doc)->erase(fileKey(key));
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
        error = std::current_exception();
    }
    // A reset while loading leaves the newer state alone.
    if (state.pending == load) {
        state.pending.reset();
        if (store)
            state.store = store;
    }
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
    const detail::Json* value = m_impl->find(key);
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get_ref<const std::string&>();
}

std::optional<int64_t> Preferences::getInt(std::string_view key) const {
    const detail::Json* value = m_impl->find(key);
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
}

QCoro::Task<void> Preferences::setString(std::string key, std::string value) {
    auto self = shared_from_this();  // a write outlives its caller's reference
    co_await async::nextTick();
    m_impl->store(key, detail::Json(std::move(value)));
}

QCoro::Task<void> Preferences::setInt(std::string key, int64_t value) {
    auto self = shared_from_this();
    co_await async::nextTick();
    m_impl->store(key, detail::Json(value));
}

QCoro::Task<void> Preferences::remove(std::string key) {
    auto self = shared_from_this();
    co_await async::nextTick();
    m_impl->store(key, std::nullopt);
}

QCoro::Task<void> Preferences::edit(std::function<void(Editor&)> change) {
    auto self = shared_from_this();
    co_await async::nextTick();
    m_impl->apply("(edit)", [&](detail::Json& next) {
        Editor editor(&next);
        change(editor);
    });
}

QString Preferences::filePath() const {
    return m_impl->path;
}

}  // namespace prefs
