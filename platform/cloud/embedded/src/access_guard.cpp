/*
 * Turns each client request into questions for access::allows or access::allowsObject and throws
 * when the answer is no. Each check builds its own StoreLookup over the core's document store,
 * takes the caller from the current-user callback and hands the lookup on, so the rules can read
 * further documents through it. A write check first plays the whole batch into the lookup in
 * memory, then judges each write on the states before and after it; nothing is stored here. The
 * watch helpers wrap a watcher's callback so that the same checks run on each delivery.
 */
#include "access_guard.h"

#include <QString>

#include <map>
#include <memory>
#include <string>

#include "access_rules.h"
#include "apply.h"
#include "core.h"
#include "document_store.h"

namespace cloud::embedded {
namespace {

using access::Operation;

[[noreturn]] void refuse() {
    throw Exception(codes::kPermissionDenied, "Missing or insufficient permissions.");
}

// Stored documents, and what a commit's writes make of them.
class StoreLookup : public access::Lookup {
public:
    explicit StoreLookup(DocumentStore& store) : m_store(store) {}

    // Read once per check: a query's every result asks for the same company and member.
    std::optional<Map> before(const ResourcePath& path) override {
        const std::string key = path.toString();
        auto it = m_before.find(key);
        // A missing document is cached too, as an empty optional, so it is not read again.
        if (it == m_before.end()) {
            auto s = m_store.read(path);
            it = m_before.emplace(key, s.exists ? std::optional<Map>(std::move(s.data))
                                                : std::nullopt)
                     .first;
        }
        return it->second;
    }
    std::optional<Map> after(const ResourcePath& path) override {
        // An entry holding nothing is a document the commit deletes; no entry at all means
        // untouched, and the stored state stands.
        auto it = m_after.find(path.toString());
        return it != m_after.end() ? it->second : before(path);
    }
    void written(const ResourcePath& path, std::optional<Map> data) {
        m_after[path.toString()] = std::move(data);
    }

private:
    DocumentStore& m_store;
    std::map<std::string, std::optional<Map>> m_before;
    std::map<std::string, std::optional<Map>> m_after;
};

}  // namespace

AccessGuard::AccessGuard(Core& core, CurrentUser currentUser)
    : m_core(core), m_currentUser(std::move(currentUser)) {}

namespace {
access::Caller callerOf(const AccessGuard::CurrentUser& currentUser) {
    access::Caller caller;
    if (auto user = currentUser()) {
        caller.uid = user->uid;
        // The rules compare emails exactly, so case and outer spaces are removed here; QString
        // lowers letters beyond ASCII as well.
        caller.email = QString::fromStdString(user->email.value_or("")).trimmed().toLower().toStdString();
    }
    return caller;
}
}  // namespace

void AccessGuard::checkGet(const DocumentData& document) {
    StoreLookup lookup(m_core.documents());
    std::optional<Map> resource;
    if (document.exists)
        resource = document.data;
    if (!access::allows(callerOf(m_currentUser), Operation::Get, document.path, resource,
                        std::nullopt, lookup))
        refuse();
}

// The filters stand in for a document with the id "*". A staff member of branch b1 listing a
// company's customers passes with a filter branchId == b1, since `fixed` then holds that branch;
// without it branchId reads as "" and the query is refused whatever it would return.
AccessGuard::DocumentCheck AccessGuard::checkQueryScope(const QuerySpec& query) {
    // Shared because the returned check outlives this call: one cache and one caller serve every
    // document of the query.
    auto lookup = std::make_shared<StoreLookup>(m_core.documents());
    const access::Caller caller = callerOf(m_currentUser);
    Map fixed;
    for (const auto& filter : query.filters)
        if (!filter.field.isDocumentId() && filter.field.parts().size() == 1)
            fixed.set(filter.field.parts().front(), filter.value);
    if (!access::allows(caller, Operation::List, query.collection.child("*"), fixed, std::nullopt,
                        *lookup))
        refuse();
    return [lookup, caller](const ResourcePath& path, const Map& data) {
        if (!access::allows(caller, Operation::List, path, data, std::nullopt, *lookup))
            refuse();
    };
}

void AccessGuard::checkQuery(const QuerySpec& query, const std::vector<DocumentData>& results) {
    const DocumentCheck each = checkQueryScope(query);
    for (const auto& doc : results)
        each(doc.path, doc.data);
}

void AccessGuard::checkWrites(const std::vector<Write>& writes) {
    StoreLookup lookup(m_core.documents());
    const Timestamp now{m_core.nowMicros()};
    // All writes are applied before any is judged, as a rule may depend on a later write: a new
    // company and its owner's member document can come in one commit. Starting from after() lets a
    // second write to a path build on the first.
    for (const auto& w : writes)
        lookup.written(w.path, applyWrite(lookup.after(w.path), w, now));
    const access::Caller caller = callerOf(m_currentUser);
    for (const auto& w : writes) {
        const std::optional<Map> resource = lookup.before(w.path);
        const std::optional<Map> incoming = lookup.after(w.path);
        const Operation op = w.kind == Write::Kind::Delete ? Operation::Delete
                             : resource                    ? Operation::Update
                                                           : Operation::Create;
        if (!access::allows(caller, op, w.path, resource, incoming, lookup))
            refuse();
    }
}

namespace {
[[noreturn]] void refuseObject(const std::string& path) {
    throw Exception("unauthorized", "User does not have permission to access '" + path + "'.");
}
}  // namespace

void AccessGuard::checkObjectRead(const std::string& path) {
    StoreLookup lookup(m_core.documents());
    if (!access::allowsObject(callerOf(m_currentUser), false, path, {}, 0, lookup))
        refuseObject(path);
}

void AccessGuard::checkObjectWrite(const std::string& path, const std::string& contentType,
                                   int64_t size) {
    StoreLookup lookup(m_core.documents());
    if (!access::allowsObject(callerOf(m_currentUser), true, path, contentType, size, lookup))
        refuseObject(path);
}

namespace {
// Runs `check`; delivers its refusal once and stops the watcher's deliveries.
template <typename Data>
std::function<void(Data)> guarded(std::function<void(Data)> onResult,
                                  std::function<void(const Exception&)> onError,
                                  std::function<void(const Data&)> check) {
    // On the heap so that copies of the returned function share one flag.
    auto refused = std::make_shared<bool>(false);
    return [onResult = std::move(onResult), onError = std::move(onError), check = std::move(check),
            refused](Data data) {
        if (*refused)
            return;
        try {
            check(data);
        } catch (const Exception& e) {
            *refused = true;
            // The flag is already set, so a delivery made from inside onError is dropped.
            if (onError)
                onError(e);
            return;
        }
        // Outside the try block, so an exception from the receiver is not taken for a refusal.
        onResult(std::move(data));
    };
}
}  // namespace

void guardQueryWatch(Core& core, const QuerySpec& query,
                     std::function<void(std::vector<DocumentData>)>& onResult,
                     std::function<void(const Exception&)>& onError) {
    if (!core.access())
        return;
    // Held by pointer, so the core has to outlive the watcher; the guard is asked for again at
    // each delivery.
    Core* c = &core;
    onResult = guarded<std::vector<DocumentData>>(
        std::move(onResult), onError,
        [c, query](const std::vector<DocumentData>& results) {
            if (auto* guard = c->access())
                guard->checkQuery(query, results);
        });
}

void guardDocumentWatch(Core& core, std::function<void(DocumentData)>& onResult,
                        std::function<void(const Exception&)>& onError) {
    if (!core.access())
        return;
    Core* c = &core;
    onResult = guarded<DocumentData>(std::move(onResult), onError, [c](const DocumentData& doc) {
        if (auto* guard = c->access())
            guard->checkGet(doc);
    });
}

AccessGuard* accessGuard(Core& core) {
    return core.access();
}

}  // namespace cloud::embedded
