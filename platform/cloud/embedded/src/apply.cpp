/*
 * Works out a document's next content in memory; storing it is left to the caller. applyWrite
 * branches on the kind of write: a set resolves the new data alone, a merge folds it into a copy
 * of the current content through mergeInto, and an update changes single paths through setPath and
 * deletePath. The three share resolve, which replaces server timestamps with the one time passed
 * in and drops delete markers nested in maps.
 */
#include "apply.h"

namespace cloud::embedded {

namespace {

Value resolve(const Value& v, Timestamp serverTime) {
    if (v.isServerTimestamp())
        return Value(serverTime);
    if (v.isMap()) {
        Map out;
        for (const auto& [k, e] : v.asMap()) {
            if (e.isDeleteField())
                continue;
            out.set(k, resolve(e, serverTime));
        }
        return Value(std::move(out));
    }
    return v;
}

// Set-with-merge semantics: nested maps merge down to the leaves.
void mergeInto(Map& target, const Map& source, Timestamp serverTime) {
    for (const auto& [k, v] : source) {
        if (v.isDeleteField()) {
            target.erase(k);
            continue;
        }
        // An empty map is not merged but set as a value: {a: {}} replaces whatever "a" held.
        if (v.isMap() && !v.asMap().empty()) {
            Value* existing = target.find(k);
            if (existing && existing->isMap()) {
                // With {a: {x: 1, y: 2}} as target, a source of {a: {y: 3}} gives {a: {x: 1, y:
                // 3}}.
                mergeInto(existing->asMap(), v.asMap(), serverTime);
            } else {
                Map fresh;
                mergeInto(fresh, v.asMap(), serverTime);
                target.set(k, Value(std::move(fresh)));
            }
            continue;
        }
        target.set(k, resolve(v, serverTime));
    }
}

void setPath(Map& target, const std::vector<std::string>& parts, size_t i, Value value) {
    if (i + 1 == parts.size()) {
        target.set(parts[i], std::move(value));
        return;
    }
    Value* child = target.find(parts[i]);
    // A missing or non-map parent is replaced by a map: setting a, b to 1 in {a: 5} gives {a: {b:
    // 1}}.
    if (!child || !child->isMap()) {
        target.set(parts[i], Value(Map{}));
        child = target.find(parts[i]);
    }
    setPath(child->asMap(), parts, i + 1, std::move(value));
}

void deletePath(Map& target, const std::vector<std::string>& parts, size_t i) {
    if (i + 1 == parts.size()) {
        target.erase(parts[i]);
        return;
    }
    Value* child = target.find(parts[i]);
    // Without a map here there is nothing to delete, and no parent is created.
    if (child && child->isMap())
        deletePath(child->asMap(), parts, i + 1);
}

}  // namespace

std::optional<Map> applyWrite(const std::optional<Map>& current, const Write& write,
                              Timestamp serverTime) {
    switch (write.kind) {
        case Write::Kind::Delete:
            return std::nullopt;
        case Write::Kind::Set:
            return resolve(Value(write.data), serverTime).asMap();
        case Write::Kind::MergeSet: {
            Map out = current.value_or(Map{});
            mergeInto(out, write.data, serverTime);
            return out;
        }
        case Write::Kind::Update: {
            if (!current)
                throw Exception(codes::kNotFound,
                                "No document to update: " + write.path.toString());
            Map out = *current;
            for (const auto& [k, v] : write.data) {
                FieldPath field(k);
                if (v.isDeleteField()) {
                    deletePath(out, field.parts(), 0);
                } else {
                    // The value at the path is replaced whole: updating "a" with {y: 3} drops a
                    // field x that "a" held.
                    setPath(out, field.parts(), 0, resolve(v, serverTime));
                }
            }
            return out;
        }
    }
    return std::nullopt;
}

}  // namespace cloud::embedded
