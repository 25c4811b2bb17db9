/*
 * Turns stored support requests into what the screens show: status buckets, labels and colours,
 * dates, newest-first order, row keys and view fields. Stored fields are read through isMissing()
 * and rawText(), so an absent field and a null one are treated alike. The functions keep no state
 * of their own. Service creation and error text live here too, so that a screen can be built
 * without a backend and report that as a message.
 */
#include "support_rules.h"

#include <exception>
#include <string>

#include "models/account_documents.h"
#include "models/date_time.h"
#include "models/field_rules.h"
#include "services/diagnostics.h"
#include "services/service_error.h"
#include "services/support_service.h"

namespace ostrel::support {
namespace {
namespace rf = docs::supportRequestField;

// The fields a details screen reads from the tapped card.
constexpr const char* kViewFields[] = {rf::kCompanyId, rf::kCompanyName, rf::kUserName,
                                       rf::kUserEmail, rf::kSubject,     rf::kMessage,
                                       rf::kStatus};
}  // namespace

// An empty string is not missing: textOr() returns "" for it and uses the fallback just for an
// absent or null field.
bool isMissing(const cloud::Map& map, std::string_view field) {
    const cloud::Value* value = map.find(field);
    return !value || value->isNull();
}

std::string rawText(const cloud::Map& map, std::string_view field) {
    const cloud::Value* value = map.find(field);
    if (!value || value->isNull())
        return {};
    // Strings are returned directly so that surrounding spaces survive; storedStatus() trims them
    // itself when asked to.
    if (value->isString())
        return value->asString();
    // Numbers and truth values read as their text; trimming cannot change those.
    return docs::text(map, field);
}

QString textOr(const cloud::Map& map, std::string_view field, const QString& fallback) {
    return isMissing(map, field) ? fallback : QString::fromStdString(rawText(map, field));
}

std::string storedStatus(const cloud::Map& request, bool trimmed) {
    if (isMissing(request, rf::kStatus))
        return docs::supportStatus::kOpen;
    const std::string text = rawText(request, rf::kStatus);
    return trimmed ? docs::trim(text) : text;
}

// Lower-casing comes first, so "CLOSED" counts as resolved. A status outside the three compared
// here falls through to Open, so a request is never left out of the counts.
Bucket bucketOf(const cloud::Map& request) {
    const std::string status = docs::lower(storedStatus(request, false));
    if (status == docs::supportStatus::kResolved || status == docs::supportStatus::kClosed)
        return Bucket::Resolved;
    if (status == docs::supportStatus::kInProgress)
        return Bucket::InProgress;
    return Bucket::Open;
}

// A request lands in exactly one bucket, so total() equals the size of the vector. An empty vector
// gives all zeros.
Counts countOf(const std::vector<Request>& requests) {
    Counts counts;
    for (const Request& request : requests) {
        switch (bucketOf(request.data)) {
        case Bucket::Open: ++counts.open; break;
        case Bucket::InProgress: ++counts.inProgress; break;
        case Bucket::Resolved: ++counts.resolved; break;
        }
    }
    return counts;
}

QString statusLabel(const std::string& status) {
    if (status == docs::supportStatus::kResolved)
        return QStringLiteral("Resolved");
    if (status == docs::supportStatus::kClosed)
        return QStringLiteral("Closed");
    if (status == docs::supportStatus::kInProgress)
        return QStringLiteral("In Progress");
    return QStringLiteral("Open");
}

QString statusColorRole(const std::string& status) {
    if (status == docs::supportStatus::kResolved || status == docs::supportStatus::kClosed)
        return QStringLiteral("green");
    if (status == docs::supportStatus::kInProgress)
        return QStringLiteral("orange");
    return QStringLiteral("primary");
}

QString dateText(const cloud::Map& request) {
    const cloud::Value* value = request.find(rf::kCreatedAt);
    // A createdAt of another type, such as a string, is treated like a missing one, because
    // asTimestamp() is read just after this check.
    if (!value || !value->isTimestamp())
        return QString::fromUtf8(kDateUnavailable);
    std::string text = DateTime::fromTimestamp(value->asTimestamp()).toLocal().toIsoString();
    // Just the first 'T' is replaced, the one between date and time: "2024-05-01T09:30:00.000"
    // becomes "2024-05-01 09:30:00.000".
    if (const auto t = text.find('T'); t != std::string::npos)
        text[t] = ' ';
    return QString::fromStdString(text);
}

void sortNewestFirst(std::vector<Request>& requests) {
    // "Equal" for a request without a timestamp is not transitive, which std::sort may not be
    // given; an insertion sort is defined for any comparison and keeps equal ones in place.
    const auto newer = [](const Request& a, const Request& b) {
        const cloud::Value* x = a.data.find(rf::kCreatedAt);
        const cloud::Value* y = b.data.find(rf::kCreatedAt);
        if (!x || !y || !x->isTimestamp() || !y->isTimestamp())
            return false;
        return x->asTimestamp() > y->asTimestamp();
    };
    // Each request moves forward while it is newer than its neighbour. Times 1, 3, 2 become 3, 1,
    // 2 and then 3, 2, 1. The comparison is strict, so equal times do not swap. The cost is
    // quadratic when the input arrives oldest first.
    for (size_t i = 1; i < requests.size(); ++i) {
        for (size_t j = i; j > 0 && newer(requests[j], requests[j - 1]); --j)
            std::swap(requests[j], requests[j - 1]);
    }
}

QVariantMap toViewFields(const cloud::Map& request) {
    QVariantMap out;
    for (const char* field : kViewFields) {
        if (!isMissing(request, field))
            out.insert(QString::fromUtf8(field), QString::fromStdString(rawText(request, field)));
    }
    return out;
}

// Values come back as strings, so a stored number returns as its text. Keys outside kViewFields
// are ignored, and absent ones stay absent, which keeps the fallbacks of textOr() and
// storedStatus() working after the round trip.
cloud::Map fromViewFields(const QVariantMap& fields) {
    cloud::Map out;
    for (const char* field : kViewFields) {
        const QVariant value = fields.value(QString::fromUtf8(field));
        if (value.isValid() && !value.isNull())
            out.set(field, value.toString().toStdString());
    }
    return out;
}

std::shared_ptr<SupportService> makeService(const char* screen) {
    try {
        return std::make_shared<SupportService>();
    } catch (const std::exception& e) {
        // A failed construction is logged and becomes a null pointer, so callers must test the
        // service before using it.
        log(std::string(screen) + ": NO BACKEND: " + e.what());
    }
    return nullptr;
}

QString failureText(const char* heading, std::exception_ptr error) {
    return QString::fromUtf8(heading) + QStringLiteral("\n\n") +
           QString::fromStdString(errorText(error));
}

std::vector<RowListModel::Key> rowKeys(const std::vector<Request>& requests) {
    std::vector<RowListModel::Key> keys;
    keys.reserve(requests.size());
    for (size_t i = 0; i < requests.size(); ++i) {
        size_t stamp = 0;
        try {
            // The stamp covers the text of all stored fields, so an edit to one of them gives the
            // row a new stamp under the same id.
            stamp = std::hash<std::string>{}(fields::textForm(cloud::Value(requests[i].data)));
        } catch (const std::exception&) {
            stamp = i;  // a field with no text form; the row still shows what it has
        }
        const std::string& id = requests[i].id;
        // A request without an id gets its position as key, for example "#2" for the third, so
        // that two such rows do not share an empty key.
        keys.push_back({id.empty() ? "#" + std::to_string(i) : id, stamp});
    }
    return keys;
}

}  // namespace ostrel::support
