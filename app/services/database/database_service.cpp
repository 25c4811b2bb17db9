// Construction and the account/profile members of DatabaseService. The reads, writes and
// transactions live in database_service_{reads,writes,transactions}.cpp.
#include "services/database/database_service.h"

#include <QString>

#include "models/field_rules.h"

namespace ostrel {

namespace {
// Going through QString makes trimming and lower-casing work on Unicode characters instead of
// single bytes, so "É" becomes "é".
std::string trimmed(const std::string& s) {
    return QString::fromStdString(s).trimmed().toStdString();
}
std::string lowered(const std::string& s) {
    return QString::fromStdString(s).toLower().toStdString();
}
}  // namespace

DatabaseService::DatabaseService()
    : m_db(cloud::Firestore::instance()), m_auth(cloud::Auth::instance()) {}

DatabaseService::DatabaseService(cloud::Firestore db, cloud::Auth auth)
    : m_db(std::move(db)), m_auth(std::move(auth)) {}

std::string DatabaseService::_userId() const {
    auto user = m_auth.currentUser();
    if (!user)
        throw ServiceError(messages::kNotLoggedIn);
    return user->uid();
}

cloud::DocumentReference DatabaseService::_userDocument() const {
    return m_db.collection("users").doc(_userId());
}

// The read a ProfileScope shares, for the account it was made for.
struct ProfileRead {
    std::string uid;
    // Empty until the first read within the scope succeeds; a failed read leaves it empty, so the
    // next call tries again.
    std::optional<cloud::DocumentSnapshot> snapshot;
};

DatabaseService::ProfileScope DatabaseService::profileScope() {
    ProfileScope scope;
    // The service holds only a weak pointer, so nested scopes join the read already shared, and
    // the read is dropped when the last scope ends.
    scope.m_read = m_profileRead.lock();
    if (!scope.m_read) {
        scope.m_read = std::make_shared<ProfileRead>();
        m_profileRead = scope.m_read;
    }
    return scope;
}

QCoro::Task<cloud::DocumentSnapshot> DatabaseService::_profileSnapshot() {
    auto* self = this;
    const std::string uid = self->_userId();
    // Locking keeps the shared read alive across the wait below, even if the scope ends meanwhile.
    // Without a scope this is null and each call reads the store.
    const std::shared_ptr<ProfileRead> shared = self->m_profileRead.lock();
    // The uid must match too: after a change of account within one scope, the earlier account's
    // profile is not handed out but read anew.
    if (shared && shared->snapshot && shared->uid == uid) {
        cloud::DocumentSnapshot copy = *shared->snapshot;
        co_return copy;
    }
    auto ref = self->_userDocument();
    cloud::DocumentSnapshot snap = co_await ref.get();
    // A snapshot of a missing document is kept as well, so later calls in the scope report it
    // missing without another read.
    if (shared) {
        shared->uid = uid;
        shared->snapshot = snap;
    }
    co_return snap;
}

QCoro::Task<cloud::Map> DatabaseService::_getCurrentUserProfile() {
    auto* self = this;
    auto snap = co_await self->_profileSnapshot();
    if (!snap.exists())
        throw ServiceError(messages::kProfileNotFound);
    co_return snap.data();
}

QCoro::Task<cloud::Map> DatabaseService::_userProfile() {
    auto* self = this;
    auto snap = co_await self->_profileSnapshot();
    if (!snap.exists() || snap.data().empty())
        throw ServiceError(messages::kProfileCouldNotBeFound);
    co_return snap.data();
}

std::string DatabaseService::companyIdOf(const cloud::Map& profile) {
    return trimmed(fields::textForm(profile.get("companyId")));
}

std::string DatabaseService::roleOf(const cloud::Map& profile) {
    const cloud::Value& role = profile.get("role");
    // Only a missing role falls back to "staff"; a stored " Owner " gives "owner", and a blank one
    // stays empty.
    if (role.isNull())
        return "staff";
    return lowered(trimmed(fields::textForm(role)));
}

std::string DatabaseService::branchIdOf(const cloud::Map& profile) {
    return trimmed(fields::textForm(profile.get("branchId")));
}

QCoro::Task<std::string> DatabaseService::_companyId() {
    auto* self = this;
    auto profile = co_await self->_userProfile();
    auto id = companyIdOf(profile);
    if (id.empty())
        throw ServiceError(messages::kCompanyMissing);
    co_return id;
}

// Like its neighbours, this fetches the profile for one value. Where several are needed, read the
// profile once and use the static functions, or hold a ProfileScope.
QCoro::Task<std::string> DatabaseService::_userRole() {
    auto* self = this;
    auto profile = co_await self->_userProfile();
    co_return roleOf(profile);
}

QCoro::Task<std::string> DatabaseService::_userBranchId() {
    auto* self = this;
    auto profile = co_await self->_userProfile();
    co_return branchIdOf(profile);
}

}  // namespace ostrel
