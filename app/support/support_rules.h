#pragma once

// What the company and platform support screens share: the status rules, the request date,
// the newest-first sort, the counts and the conversion of stored fields for the views.

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <string>
#include <vector>

#include <cloud/value.h>

#include "ui/row_list_model.h"

namespace ostrel {

class SupportService;

namespace support {

inline constexpr const char* kPlatformName = "OSTREL DEDIDO DORA";
inline constexpr const char* kSupportTitle = "OSTREL DEDIDO DORA Support";
inline constexpr const char* kDateUnavailable = "Date unavailable";
inline constexpr const char* kNoSubject = "No subject";

struct Request {
    std::string id;
    cloud::Map data;
};

// How a stored status counts: "resolved" and "closed" (lower-cased) as resolved, "in_progress"
// as in progress, anything else (also a missing one) as open.
enum class Bucket { Open, InProgress, Resolved };
Bucket bucketOf(const cloud::Map& request);

struct Counts {
    int open = 0;
    int inProgress = 0;
    int resolved = 0;
    int total() const { return open + inProgress + resolved; }
};
Counts countOf(const std::vector<Request>& requests);

// The label of a status text ("resolved", "closed", "in_progress", else "Open"), compared
// exactly: the callers decide whether the stored text is trimmed first.
QString statusLabel(const std::string& status);
// The badge colour role for the same text: "green", "orange" or "primary".
QString statusColorRole(const std::string& status);
// The stored status as text, "open" when missing; `trimmed` for the platform cards.
std::string storedStatus(const cloud::Map& request, bool trimmed);

// `createdAt` as local "YYYY-MM-DD HH:MM:SS.mmm[uuu]", or "Date unavailable".
QString dateText(const cloud::Map& request);

// Newest `createdAt` first; two requests of which either lacks a timestamp keep their order.
void sortNewestFirst(std::vector<Request>& requests);

// A stored field's text form ("" when missing), not trimmed.
std::string rawText(const cloud::Map& map, std::string_view field);
bool isMissing(const cloud::Map& map, std::string_view field);
// The field's text, or `fallback` when missing.
QString textOr(const cloud::Map& map, std::string_view field, const QString& fallback);

// The request fields a details screen shows, as view data (missing fields left out), and back.
QVariantMap toViewFields(const cloud::Map& request);
// The list rows of `requests` in their order: each id and a stamp of its stored fields.
std::vector<RowListModel::Key> rowKeys(const std::vector<Request>& requests);
cloud::Map fromViewFields(const QVariantMap& fields);

// The default app's support service, or none outside the program (a view loaded on its own).
std::shared_ptr<SupportService> makeService(const char* screen);

// The message a view shows for a failed stream or check: `heading`, an empty line, the error.
QString failureText(const char* heading, std::exception_ptr error);

}  // namespace support
}  // namespace ostrel
