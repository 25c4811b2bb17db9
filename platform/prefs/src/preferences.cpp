/*
 * Keeps the preferences document in memory and serves reads straight from it, while a change goes
 * to the file first and then to memory. getInstance() hands out one process-wide store: the first
 * call starts the load, overlapping calls queue as waiters on it, and later calls get the finished
 * store. The setters and remove() wait a tick and then run Impl::store without suspending, so
 * changes made on the UI thread cannot interleave.
 */
#include "prefs/preferences.h"

#include <QDir>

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
    detail::Json doc;

    const detail::Json* find(std::string_view key) const {
        auto it = doc.find(fileKey(key));
        return it == doc.end() ? nullptr : &*it;
    }

    // Writes first and changes the values only once the file is stored.
    void store(const std::string& key, std::optional<detail::Json> value) {
        const std::string full = fileKey(key);
        // Removing an absent key changes nothing, so the file is not rewritten or even created.
        if (!value && !doc.contains(full))
            return;
        // Throws on failure, which skips the lines below and leaves doc without the change that
        // did not reach the file.
        detail::writeDocument(path, doc, full, value ? &*value : nullptr);
        if (value) {
            doc[full] = std::move(*value);
        } else {
            doc.erase(full);
        }
    }
};

Preferences::Preferences(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
Preferences::~Preferences() = default;

std::shared_ptr<Preferences> Preferences::open(const QString& filePath) {
    auto impl = std::make_unique<Impl>();
    impl->path = filePath;
    impl->doc = detail::loadDocument(filePath);
    // make_shared cannot reach the private constructor. The shared_ptr also sets up what
    // shared_from_this() needs in the setters.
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
        // For example 9223372036854775807 is returned, and 9223372036854775808 counts as absent.
        if (u > uint64_t(std::numeric_limits<int64_t>::max()))
            return std::nullopt;
        return int64_t(u);
    }
    // Reached by negative integers from the file and by values setInt() stored in this run, which
    // keep the signed type even when positive. A fraction such as 1.5 falls through to none.
    if (value->is_number_integer())
        return value->get<int64_t>();
    return std::nullopt;
}

QCoro::Task<void> Preferences::setString(std::string key, std::string value) {
    auto self = shared_from_this();  // a write outlives its caller's reference
    // The document is untouched until the next tick: a getString() right after an unawaited call
    // still sees the old value.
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

QString Preferences::filePath() const {
    return m_impl->path;
}

}  // namespace prefs
