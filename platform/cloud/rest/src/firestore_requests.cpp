/*
 * Translates between the backend's documents, queries and writes and the JSON that Firestore
 * expects, without sending anything itself. DatabaseNames gives the full resource names that go
 * into bodies and the encoded form that goes into URLs, and decodeDocument uses it to turn a name
 * back into a path. encodeWrite splits a write into plain fields, a mask and transforms; the strip
 * helpers collect the last two through reference parameters while they return the first.
 * encodeAggregationQuery wraps the structured query that encodeQuery builds, so both share the
 * same filters, orders and limit.
 */
#include "firestore_requests.h"

#include <algorithm>
#include <cmath>

#include "http.h"

namespace cloud::rest {

namespace {

using Segments = std::vector<std::string>;

// Returns a copy because the callers extend the same base once for each sibling key.
Segments joined(const Segments& base, const std::string& key) {
    Segments out = base;
    out.push_back(key);
    return out;
}

// A plain set: server timestamps become transforms. A map that held only those is left out
// (the transforms create it), as the client libraries do; an empty map given as such stays.
Map stripForSet(const Map& map, const Segments& at, std::vector<Segments>& transforms) {
    Map out;
    for (const auto& [k, v] : map) {
        auto path = joined(at, k);
        if (v.isServerTimestamp()) {
            transforms.push_back(path);
        } else if (v.isMap()) {
            // For {a: {t: <server timestamp>}, b: {}} the result is {b: {}} with the transform [a,
            // t]: `a` became empty by stripping, `b` was empty from the start.
            Map inner = stripForSet(v.asMap(), path, transforms);
            if (!inner.empty() || v.asMap().empty())
                out.set(k, std::move(inner));
        } else {
            out.set(k, v);
        }
    }
    return out;
}

// A merge set writes leaves: every leaf (an empty map is one) joins the mask, a deletion joins
// it without a value, a server timestamp becomes a transform.
Map stripForMerge(const Map& map, const Segments& at, std::vector<Segments>& transforms,
                  std::vector<Segments>& mask) {
    Map out;
    for (const auto& [k, v] : map) {
        auto path = joined(at, k);
        if (v.isServerTimestamp()) {
            transforms.push_back(path);
        } else if (v.isDeleteField()) {
            mask.push_back(path);
        } else if (v.isMap() && !v.asMap().empty()) {
            // The map itself never joins the mask, so stored siblings that the write does not
            // mention survive. {a: {b: 1, c: <delete>}} returns {a: {b: 1}} with the mask [a, b],
            // [a, c].
            Map inner = stripForMerge(v.asMap(), path, transforms, mask);
            // An empty result means that the map held only deletions and timestamps, whose paths
            // are already recorded.
            if (!inner.empty())
                out.set(k, std::move(inner));
        } else {
            mask.push_back(path);
            out.set(k, v);
        }
    }
    return out;
}

// Walks down `parts` from index i, creating maps on the way, and sets the value at the last
// segment. `parts` must not be empty. Inserting [a, b] and then [a, c] gives one map `a` with both
// keys, because an existing map is reused.
void insertAt(Map& map, const Segments& parts, size_t i, Value value) {
    if (i + 1 == parts.size()) {
        map.set(parts[i], std::move(value));
        return;
    }
    Value* child = map.find(parts[i]);
    // A value that is not a map gives way to an empty one; the pointer is then looked up again,
    // since the old one was null or referred to the replaced value.
    if (!child || !child->isMap()) {
        map.set(parts[i], Map{});
        child = map.find(parts[i]);
    }
    insertAt(child->asMap(), parts, i + 1, std::move(value));
}

// The document id is not a stored field, so Firestore addresses it by the reserved name __name__.
Json fieldReference(const FieldPath& field) {
    return Json{{"fieldPath", field.isDocumentId() ? std::string("__name__")
                                                   : encodeFieldPath(field.parts())}};
}

// `updateTime` matters only for UpdateTime. None yields a JSON null, so encodeWrite tests for None
// before it adds the key.
Json precondition(Precondition p, const std::string& updateTime) {
    switch (p) {
        case Precondition::Exists:
            return Json{{"exists", true}};
        case Precondition::Missing:
            return Json{{"exists", false}};
        case Precondition::UpdateTime:
            return Json{{"updateTime", updateTime}};
        case Precondition::None:
            break;
    }
    return nullptr;
}

}  // namespace

DatabaseNames::DatabaseNames(std::string projectId)
    : m_root("projects/" + projectId + "/databases/(default)/documents") {
    // Only this form is percent-encoded. Names inside JSON bodies use m_root, where the project id
    // must stay as it is.
    m_rootUrl = "projects/" + encodeSegment(projectId) + "/databases/(default)/documents";
}

std::string DatabaseNames::name(const ResourcePath& path) const {
    return path.empty() ? m_root : m_root + "/" + path.toString();
}

std::optional<ResourcePath> DatabaseNames::path(const std::string& name) const {
    // The size test comes first, so the later index is in range and at least one character follows
    // the slash. The slash test rejects a name that merely continues the root's last word, such as
    // ".../documentsX/a"; the bare root is rejected too.
    if (name.size() <= m_root.size() + 1 || name.compare(0, m_root.size(), m_root) != 0 ||
        name[m_root.size()] != '/')
        return std::nullopt;
    return ResourcePath::fromString(std::string_view(name).substr(m_root.size() + 1));
}

QByteArray DatabaseNames::urlPath(const ResourcePath& path) const {
    QByteArray out = m_rootUrl;
    // Segments are encoded one by one so that the slashes between them remain separators. An empty
    // path gives the root alone.
    for (const auto& s : path.segments())
        out += "/" + encodeSegment(s);
    return out;
}

StoredDocument decodeDocument(const DatabaseNames& names, const Json& document) {
    StoredDocument out;
    const std::string name = document.value("name", std::string());
    auto path = names.path(name);
    // A document without a name ends here as well, because the empty default cannot match the
    // root.
    if (!path)
        throw Exception(codes::kInternal, "The service sent a document of another database.");
    out.data.path = *path;
    out.data.exists = true;
    if (document.contains("fields"))
        out.data.data = decodeFields(document["fields"]);
    out.updateTime = document.value("updateTime", std::string());
    return out;
}

Json encodeQuery(const DatabaseNames& names, const QuerySpec& query) {
    Json structured = Json::object();
    // Only the collection's last segment goes into the body; callers put its parent path into the
    // URL.
    structured["from"] = Json::array({Json{{"collectionId", query.collection.last()}}});
    Json filters = Json::array();
    for (const auto& f : query.filters) {
        // Null and NaN go as the unary filters: an equality with either matches nothing.
        const bool isNaN = f.value.isDouble() && std::isnan(f.value.asDouble());
        if (f.value.isNull() || isNaN) {
            filters.push_back(Json{{"unaryFilter", Json{{"op", isNaN ? "IS_NAN" : "IS_NULL"},
                                                        {"field", fieldReference(f.field)}}}});
            continue;
        }
        // A filter on the document id must hold a string. It is compared as a full reference: id
        // "x" in collection "c" becomes the root followed by "/c/x".
        Json value = f.field.isDocumentId()
                         ? Json{{"referenceValue",
                                 names.name(query.collection.child(f.value.asString()))}}
                         : encodeValue(f.value);
        filters.push_back(Json{{"fieldFilter", Json{{"field", fieldReference(f.field)},
                                                    {"op", "EQUAL"},
                                                    {"value", std::move(value)}}}});
    }
    // A single filter is sent bare, several are joined by AND, and with none the "where" key is
    // left out.
    if (filters.size() == 1)
        structured["where"] = filters[0];
    else if (filters.size() > 1)
        structured["where"] =
            Json{{"compositeFilter", Json{{"op", "AND"}, {"filters", std::move(filters)}}}};
    if (!query.orders.empty()) {
        Json orders = Json::array();
        for (const auto& o : query.orders)
            orders.push_back(Json{{"field", fieldReference(o.field)},
                                  {"direction", o.descending ? "DESCENDING" : "ASCENDING"}});
        structured["orderBy"] = std::move(orders);
    }
    if (query.limit)
        structured["limit"] = *query.limit;
    return Json{{"structuredQuery", std::move(structured)}};
}

Json encodeAggregationQuery(const DatabaseNames& names, const QuerySpec& query,
                            const std::vector<Aggregation>& aggregations) {
    Json list = Json::array();
    for (size_t i = 0; i < aggregations.size(); ++i) {
        // The alias depends on the position alone, so a reader of the answer can find result i
        // again with the same index.
        Json a{{"alias", aggregationAlias(i)}};
        if (aggregations[i].kind == Aggregation::Kind::Count)
            a["count"] = Json::object();
        else
            a["sum"] = Json{{"field", fieldReference(aggregations[i].field)}};
        list.push_back(std::move(a));
    }
    Json structured = encodeQuery(names, query)["structuredQuery"];
    return Json{{"structuredAggregationQuery",
                 Json{{"structuredQuery", std::move(structured)}, {"aggregations", std::move(list)}}}};
}

std::string aggregationAlias(size_t index) {
    return "a" + std::to_string(index);
}

// An unset `pre` and an explicit None differ: unset lets an update default to Exists, while None
// sends no precondition at all.
Json encodeWrite(const DatabaseNames& names, const Write& write,
                 std::optional<Precondition> pre, const std::string& updateTime) {
    Json out = Json::object();
    const std::string name = names.name(write.path);
    if (write.kind == Write::Kind::Delete) {
        out["delete"] = name;
        if (pre && *pre != Precondition::None)
            out["currentDocument"] = precondition(*pre, updateTime);
        return out;
    }
    std::vector<Segments> transforms;
    std::vector<Segments> mask;
    Map fields;
    bool masked = false;
    switch (write.kind) {
        case Write::Kind::Set:
            // A set carries no mask, which makes Firestore replace the whole document.
            fields = stripForSet(write.data, {}, transforms);
            break;
        case Write::Kind::MergeSet:
            fields = stripForMerge(write.data, {}, transforms, mask);
            masked = true;
            break;
        case Write::Kind::Update:
            masked = true;
            for (const auto& [k, v] : write.data) {
                Segments parts = FieldPath(k).parts();
                if (v.isServerTimestamp()) {
                    transforms.push_back(parts);
                    continue;
                }
                // A deletion joins the mask too, but gets no value below; Firestore removes a
                // masked field that has no value.
                mask.push_back(parts);
                if (v.isDeleteField())
                    continue;
                if (v.isMap()) {
                    std::vector<Segments> inner;
                    // The mask names the whole field, so the map replaces the stored one instead
                    // of merging. With parts [a] and {x: 1, t: <server timestamp>}, the mask gets
                    // [a], the fields get {a: {x: 1}} and the transforms get [a, t].
                    Map stripped = stripForSet(v.asMap(), parts, inner);
                    transforms.insert(transforms.end(), inner.begin(), inner.end());
                    // Only sentinels: the mask clears the field and the transforms fill it.
                    if (!stripped.empty() || v.asMap().empty())
                        insertAt(fields, parts, 0, Value(std::move(stripped)));
                } else {
                    insertAt(fields, parts, 0, v);
                }
            }
            if (!pre)
                pre = Precondition::Exists;
            break;
        case Write::Kind::Delete:
            break;
    }
    Json doc = Json{{"name", name}};
    if (!fields.empty())
        doc["fields"] = encodeFields(fields);
    out["update"] = std::move(doc);
    // The flag decides, not the mask's size: a merge of timestamps alone sends an empty mask,
    // whereas with no mask it would overwrite the document.
    if (masked) {
        // Sorted by segments, as the client libraries send it.
        std::sort(mask.begin(), mask.end());
        Json paths = Json::array();
        for (const auto& m : mask)
            paths.push_back(encodeFieldPath(m));
        out["updateMask"] = Json{{"fieldPaths", std::move(paths)}};
    }
    if (!transforms.empty()) {
        Json list = Json::array();
        for (const auto& t : transforms)
            list.push_back(Json{{"fieldPath", encodeFieldPath(t)}, {"setToServerValue", "REQUEST_TIME"}});
        out["updateTransforms"] = std::move(list);
    }
    if (pre && *pre != Precondition::None)
        out["currentDocument"] = precondition(*pre, updateTime);
    return out;
}

// `pre` should not be None, since that would put a null under "currentDocument".
Json encodeVerify(const DatabaseNames& names, const ResourcePath& path, Precondition pre,
                  const std::string& updateTime) {
    return Json{{"verify", names.name(path)}, {"currentDocument", precondition(pre, updateTime)}};
}

}  // namespace cloud::rest
