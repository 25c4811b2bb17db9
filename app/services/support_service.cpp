/*
 * Creates support requests, streams their messages, and lets platform owners reply and change a
 * request's status, with everything kept as Firestore documents. Rights come from documents read
 * on each call: the user's profile gives the company, and a separate document marks a platform
 * owner. The writing methods run their checks first and write last, so a refused call leaves the
 * database as it was. Refusals are thrown, and reach the caller when it awaits the task.
 */
#include "services/support_service.h"

#include <utility>

#include "models/account_documents.h"
#include "services/database/writes_detail.h"
#include "services/diagnostics.h"
#include "services/service_error.h"

namespace ostrel {
namespace {

namespace rf = docs::supportRequestField;
namespace mf = docs::supportMessageField;

// Takes the reference by value, so the coroutine's frame owns it for as long as the read is
// pending.
QCoro::Task<cloud::DocumentSnapshot> readDocument(cloud::DocumentReference document) {
    auto reading = document.get();
    co_return co_await reading;
}

// The comparison is exact: a status that differs only in letter case is refused.
bool isWritableStatus(const std::string& status) {
    return status == docs::supportStatus::kOpen || status == docs::supportStatus::kInProgress ||
           status == docs::supportStatus::kResolved;
}

}  // namespace

SupportService::SupportService()
    : m_db(cloud::Firestore::instance()), m_auth(cloud::Auth::instance()) {}

SupportService::SupportService(cloud::Firestore db, cloud::Auth auth)
    : m_db(std::move(db)), m_auth(std::move(auth)) {}

cloud::CollectionReference SupportService::_requestsCollection() const {
    return m_db.collection(docs::kSupportRequests);
}

// The id goes through requireSegment before it becomes part of a path. Methods that call this
// ahead of their first await therefore check the id before they read anything.
cloud::DocumentReference SupportService::requestDocument(const std::string& requestId) const {
    detail::requireSegment("support request", requestId);
    return _requestsCollection().doc(requestId);
}

cloud::User SupportService::signedInUser() const {
    auto user = m_auth.currentUser();
    if (!user)
        throw ServiceError(kNoUser);
    return *user;
}

// The callers take an empty result to mean that the profile names no company, and test for that
// before comparing ids.
QCoro::Task<std::string> SupportService::profileCompanyId(std::string uid) {
    auto reading = readDocument(docs::userProfile(m_db, uid));
    const cloud::DocumentSnapshot profile = co_await std::move(reading);
    std::string companyId = docs::text(profile.data(), docs::profileField::kCompanyId);
    co_return companyId;
}

QCoro::Task<std::string> SupportService::createSupportRequest(std::string companyId,
                                                              std::string companyName,
                                                              std::string message,
                                                              std::string subject) {
    const cloud::User user = signedInUser();
    const std::string email = user.email().value_or("");
    log("========== SUPPORT DEBUG ==========");
    log("SUPPORT USER UID: " + user.uid());
    log("SUPPORT USER EMAIL: " + email);
    log("SUPPORT COMPANY ID: " + companyId);
    log("SUPPORT COMPANY NAME: " + companyName);
    log("===================================");

    // The company id passed in is only a claim; the one in the user's profile decides, so it is
    // read before anything is written.
    auto reading = profileCompanyId(user.uid());
    const std::string storedCompanyId = co_await std::move(reading);
    const bool match = companyId == storedCompanyId;
    log("========== SUPPORT COMPANY CHECK ==========");
    log("SUPPORT USER UID: " + user.uid());
    log("PASSED COMPANY ID: " + companyId);
    log("STORED COMPANY ID: " + storedCompanyId);
    log(std::string("COMPANY IDS MATCH: ") + (match ? "true" : "false"));
    log("============================================");
    // Must come before the mismatch test. With an empty id passed and an empty id stored, match is
    // true, and the request would otherwise be written without a company.
    if (storedCompanyId.empty())
        throw ServiceError(kNoProfileCompany);
    if (!match)
        throw ServiceError(std::string(kMismatch) + "\nPassed: " + companyId +
                           "\nStored: " + storedCompanyId);

    // Without an argument, doc() draws a new id locally and writes nothing yet, so the id can be
    // stored inside the document and returned to the caller.
    cloud::DocumentReference document = _requestsCollection().doc();
    const std::string id = document.id();
    // A missing display name or email is stored as empty text. Both times are filled in by the
    // server, so the clock of this machine plays no part.
    cloud::Map data{{rf::kId, id},
                    {rf::kCompanyId, companyId},
                    {rf::kCompanyName, companyName},
                    {rf::kUserId, user.uid()},
                    {rf::kUserName, user.displayName().value_or("")},
                    {rf::kUserEmail, email},
                    {rf::kSubject, docs::trim(subject)},
                    {rf::kMessage, docs::trim(message)},
                    {rf::kStatus, docs::supportStatus::kOpen},
                    {rf::kCreatedAt, cloud::Value::serverTimestamp()},
                    {rf::kUpdatedAt, cloud::Value::serverTimestamp()}};
    auto writing = document.set(std::move(data));
    co_await std::move(writing);
    co_return id;
}

cloud::ListenerRegistration SupportService::getMessages(
    const std::string& requestId, std::function<void(std::vector<SupportMessageEntry>)> onMessages,
    cloud::ErrorListener onError) const {
    auto query = requestDocument(requestId)
                     .collection(docs::kSupportMessages)
                     .orderBy(cloud::FieldPath(mf::kCreatedAt));
    // Each call gets the full list rebuilt from the snapshot, oldest message first, so the
    // receiver replaces what it holds instead of merging changes.
    return query.addSnapshotListener(
        [onMessages = std::move(onMessages)](const cloud::QuerySnapshot& snapshot) {
            std::vector<SupportMessageEntry> entries;
            entries.reserve(snapshot.size());
            for (const auto& doc : snapshot.docs())
                entries.push_back(SupportMessageEntry{doc.id(), doc.data()});
            onMessages(std::move(entries));
        },
        std::move(onError));
}

QCoro::Task<bool> SupportService::isPlatformOwner() {
    const cloud::User user = signedInUser();
    auto reading = readDocument(docs::platformOwner(m_db, user.uid()));
    const cloud::DocumentSnapshot owner = co_await std::move(reading);
    // A document that merely exists is not enough, its content must also grant the right;
    // existence is tested first, so data() is read only when there is a document.
    co_return owner.exists() && docs::isPlatformOwner(owner.data());
}

// Turns a plain "no" into an exception. A failed read keeps its own error and is not reported as a
// missing right.
QCoro::Task<void> SupportService::requirePlatformOwner() {
    auto checking = isPlatformOwner();
    const bool owner = co_await std::move(checking);
    if (!owner)
        throw ServiceError(kNotPlatformOwner);
}

QCoro::Task<void> SupportService::requireCompanyMember(std::string companyId) {
    const cloud::User user = signedInUser();
    auto reading = profileCompanyId(user.uid());
    const std::string stored = co_await std::move(reading);
    // Tested before the comparison, so that a profile without a company gets its own message and
    // an empty companyId cannot match it.
    if (stored.empty())
        throw ServiceError(kNoProfileCompany);
    if (stored != companyId)
        throw ServiceError(std::string(kMismatch) + "\nPassed: " + companyId +
                           "\nStored: " + stored);
}

QCoro::Task<void> SupportService::requireRequestAccess(std::string requestId) {
    const cloud::DocumentReference document = requestDocument(requestId);
    auto checking = isPlatformOwner();
    // A platform owner passes here without the request being read, so for an owner success does
    // not show that the request exists.
    if (co_await std::move(checking))
        co_return;
    const cloud::User user = signedInUser();
    auto companyRead = profileCompanyId(user.uid());
    const std::string stored = co_await std::move(companyRead);
    // Read only for users who are not owners. The test for an empty stored id that follows
    // matters: without it, a user with no company would match a request whose company id is empty
    // too.
    auto requestRead = readDocument(document);
    const cloud::DocumentSnapshot request = co_await std::move(requestRead);
    // A missing request reads as another company's: nothing tells whether the id exists.
    if (stored.empty() || !request.exists() ||
        docs::text(request.data(), rf::kCompanyId) != stored)
        throw ServiceError(kNotYourCompany);
}

QCoro::Task<void> SupportService::updateRequestStatus(std::string requestId, std::string status) {
    const cloud::DocumentReference document = requestDocument(requestId);
    // The status is checked before the owner right, so an unknown one fails without any database
    // read.
    if (!isWritableStatus(status))
        throw ServiceError(kUnknownStatus + status);
    auto checking = requirePlatformOwner();
    co_await std::move(checking);
    // update() changes only these two fields and fails when the document does not exist, so no
    // separate read is needed to avoid creating a partial request.
    auto writing = document.update(cloud::Map{{rf::kStatus, status},
                                              {rf::kUpdatedAt, cloud::Value::serverTimestamp()}});
    co_await std::move(writing);
}

QCoro::Task<void> SupportService::addReply(std::string message, std::string requestId) {
    const cloud::User user = signedInUser();
    const cloud::DocumentReference request = requestDocument(requestId);
    // The trimmed text is what gets tested and stored, so a reply of nothing but spaces is refused
    // before the first read.
    const std::string text = docs::trim(message);
    if (text.empty())
        throw ServiceError(kEmptyReply);
    auto checking = requirePlatformOwner();
    co_await std::move(checking);
    // A reply under a request that does not exist would never be seen.
    auto reading = readDocument(request);
    const cloud::DocumentSnapshot existing = co_await std::move(reading);
    if (!existing.exists())
        throw cloud::Exception("not-found", "No support request " + requestId + ".");

    cloud::DocumentReference reply = request.collection(docs::kSupportMessages).doc();
    const std::string name = user.displayName().value_or("");
    // The platform's name stands in when the display name is missing or empty: value_or turns the
    // first case into the second.
    cloud::Map data{{mf::kId, reply.id()},
                    {mf::kSenderId, user.uid()},
                    {mf::kSenderName, name.empty() ? std::string(kPlatformName) : name},
                    {mf::kSenderEmail, user.email().value_or("")},
                    {mf::kSenderRole, docs::role::kPlatformOwner},
                    {mf::kMessage, text},
                    {mf::kCreatedAt, cloud::Value::serverTimestamp()}};
    // The reply and the status together: a reply stored without its status change would be
    // reported as failed and posted again on retry.
    auto batch = m_db.batch();
    batch.set(reply, std::move(data));
    // The status is set whatever it was before, so a reply to a resolved request puts it back in
    // progress. If the request is deleted after the check above, this update fails and the batch
    // stores no reply either.
    batch.update(request, cloud::Map{{rf::kStatus, docs::supportStatus::kInProgress},
                                     {rf::kUpdatedAt, cloud::Value::serverTimestamp()}});
    auto committing = batch.commit();
    co_await std::move(committing);
}

}  // namespace ostrel
