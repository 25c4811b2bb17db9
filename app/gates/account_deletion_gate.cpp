/*
 * Reads the account's profile once, started by the constructor, and publishes the result through
 * finishCheck(), which ends the loading state and signals the view. A cancellation waits on a
 * one-shot answer kept in m_confirmations until answerConfirmation() or the destructor resolves
 * it. The check and the cancellation both hold a QPointer to the gate and test it after an await
 * before they touch the gate. A failed check counts as no pending deletion.
 */
#include "account_deletion_gate.h"

#include <QDateTime>

#include "models/account_documents.h"
#include "services/account_creation_tracker.h"
#include "ui/transient_messages.h"

namespace ostrel {

namespace {
constexpr int64_t kMicrosPerHour = int64_t{3600} * 1000 * 1000;
constexpr int64_t kMicrosPerDay = 24 * kMicrosPerHour;

QString plural(int64_t count, const char* unit) {
    return QString::number(count) + " " + unit + (count == 1 ? "" : "s") +
           " remain to recover your account.";
}
}  // namespace

AccountDeletionGate::AccountDeletionGate(QObject* parent)
    : AccountDeletionGate(gates::Backend::defaultApp(), parent) {}

AccountDeletionGate::AccountDeletionGate(gates::Backend backend, QObject* parent)
    : QObject(parent), m_backend(std::move(backend)) {
    async::startDetached(_checkAccountDeletionStatus());
}

AccountDeletionGate::~AccountDeletionGate() {
    // Open confirmations answer "no": their coroutines resume, find the gate gone and stop.
    auto open = std::move(m_confirmations);
    // The map was moved out first, so nothing a resumed coroutine does to m_confirmations can
    // disturb this loop. A QPointer is cleared only in ~QObject, after this body, so a coroutine
    // resumed inside resolve() stops on the false answer itself.
    for (auto& [id, answer] : open)
        answer.resolve(false);
}

QString AccountDeletionGate::scheduledDateText() const {
    return QString(kDatePrefix) +
           (m_scheduledAt ? gates::dayMonthYear(m_scheduledAt->toLocal().toQDateTime())
                          : QString(kNoDate));
}

QString AccountDeletionGate::remainingTimeText(const std::optional<DateTime>& scheduled,
                                               DateTime now) {
    if (!scheduled)
        return QStringLiteral("Your account is scheduled for deletion.");
    const int64_t remaining = scheduled->microsecondsSinceEpoch() - now.microsecondsSinceEpoch();
    // The unit is microseconds: less than one millisecond left, or a time already past, counts as
    // ended.
    if (remaining < 1000)
        return QStringLiteral("Your recovery period has ended.");
    // Integer division rounds down, so 71 hours left read as 2 days, and 23 hours 59 minutes as 23
    // hours.
    if (const int64_t days = remaining / kMicrosPerDay; days >= 1)
        return plural(days, "day");
    const int64_t hours = remaining / kMicrosPerHour;
    if (hours == 0)
        return QStringLiteral("Less than one hour remains to recover your account.");
    return plural(hours, "hour");
}

QString AccountDeletionGate::_remainingTimeText() const {
    return remainingTimeText(m_scheduledAt, DateTime::now());
}

void AccountDeletionGate::finishCheck(bool pending, std::optional<DateTime> scheduledAt) {
    // All three members are set before the one signal, so bindings that read them again see a
    // consistent state.
    m_deletionPending = pending;
    m_scheduledAt = scheduledAt;
    m_loading = false;
    emit stateChanged();
}

QCoro::Task<void> AccountDeletionGate::_checkAccountDeletionStatus() {
    QPointer<AccountDeletionGate> self(this);
    // Copied into the coroutine's frame, because m_backend goes away with the gate while a read
    // may still be running.
    const gates::Backend backend = m_backend;
    try {
        // A new owner's profile is being written right now: read it once it is complete.
        co_await AccountCreationTracker::instance().idle();
        if (!self)
            co_return;
        auto user = backend.currentUser();
        if (!user) {
            self->finishCheck(false, std::nullopt);
            co_return;
        }
        // A user implies an auth handle, and defaultApp() fills both handles together; a caller
        // passing its own Backend with auth must set db too.
        auto ref = docs::userProfile(*backend.db, user->uid());
        auto snapshot = co_await ref.get();
        if (!self)
            co_return;
        if (!snapshot.exists() || snapshot.data().empty()) {
            self->finishCheck(false, std::nullopt);
            co_return;
        }
        const cloud::Map& profile = snapshot.data();
        const bool pending = docs::lowerText(profile, docs::profileField::kAccountStatus) ==
                             docs::accountStatus::kDeletionPending;
        std::optional<DateTime> scheduledAt;
        const cloud::Value& when = profile.get(docs::profileField::kDeletionScheduledAt);
        // A value of another type leaves the date empty: the deletion still counts as pending, and
        // the page shows its texts for an unknown date.
        if (when.isTimestamp())
            scheduledAt = DateTime::fromTimestamp(when.asTimestamp());
        self->finishCheck(pending, scheduledAt);
    } catch (...) {
        gates::log("ACCOUNT DELETION STATUS CHECK FAILED: " +
                   gates::errorText(std::current_exception()));
        if (self)
            self->finishCheck(false, std::nullopt);
    }
}

QCoro::Task<void> AccountDeletionGate::_cancelAccountDeletion() {
    QPointer<AccountDeletionGate> self(this);
    const gates::Backend backend = m_backend;
    auto user = backend.currentUser();
    if (!user)
        co_return;

    const int id = m_nextConfirmation++;
    async::OneShot<bool> answer;
    // Stored before the signal goes out, since a directly connected slot may answer while the emit
    // is still running. Resolving the copy in the map wakes the await on this one.
    m_confirmations.emplace(id, answer);
    emit confirmationRequested(id, kConfirmTitle, kConfirmText, kConfirmNo, kConfirmYes);
    const bool confirmed = co_await answer;
    if (!self || !confirmed)
        co_return;

    try {
        cloud::Map removal;
        for (const char* field : docs::profileField::kDeletionRequest)
            removal.set(field, cloud::Value::deleteField());
        auto ref = docs::userProfile(*backend.db, user->uid());
        co_await ref.update(std::move(removal));
        if (!self)
            co_return;
        self->finishCheck(false, std::nullopt);
        TransientMessages::instance().show(kCancelled);
    } catch (...) {
        const std::string text = gates::errorText(std::current_exception());
        if (self)
            TransientMessages::instance().show(kCancelFailed + QString::fromStdString(text));
    }
}

void AccountDeletionGate::cancelAccountDeletion() {
    async::startDetached(_cancelAccountDeletion());
}

void AccountDeletionGate::signOut() {
    if (!m_backend.auth)
        return;
    auto auth = *m_backend.auth;
    // The handle is a parameter and not a capture: parameters are kept in the coroutine's frame,
    // while captures would die with the temporary lambda at the end of this statement.
    async::startDetached([](cloud::Auth auth) -> QCoro::Task<void> {
        co_await auth.signOut();
    }(std::move(auth)));
}

void AccountDeletionGate::answerConfirmation(int id, bool yes) {
    // An id that is unknown or already answered is ignored, so a second answer from the same
    // dialog does nothing.
    auto it = m_confirmations.find(id);
    if (it == m_confirmations.end())
        return;
    auto answer = it->second;
    // Erased before resolving, because the resumed coroutine may change the map or lead to the
    // gate's destruction.
    m_confirmations.erase(it);
    answer.resolve(yes);
}

}  // namespace ostrel
