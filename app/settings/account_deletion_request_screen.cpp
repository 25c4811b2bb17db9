/*
 * Runs the deletion dialogs as one chain of coroutines, from the warning to the written request.
 * ask() opens a dialog by name and returns a one-shot answer that the chain awaits; the slots
 * called by the view check the input and pass it to answer(), which closes the dialog and resumes
 * the chain. Both sides meet in m_dialog and m_answer. What a dialog shows (m_verifyEmail,
 * m_heirs, m_notice) must be set before ask(), because those properties notify through
 * dialogChanged. Where members are used after a suspension, a QPointer first tells whether the
 * screen still exists.
 */
#include "account_deletion_request_screen.h"

#include <QPointer>

#include <exception>
#include <utility>

#include <cloud/app.h>
#include <cloud/exception.h>

#include "models/account_documents.h"
#include "models/date_time.h"
#include "services/diagnostics.h"
#include "services/service_error.h"
#include "ui/transient_messages.h"

namespace ostrel {
namespace {

namespace dr = deletionRequest;

// The dialog names form a contract with the view, which picks the dialog to show by comparing
// these strings. The empty one means that no dialog is open.
const QString kNone;
const QString kWarning = QStringLiteral("warning");
const QString kVerify = QStringLiteral("verify");
const QString kChoice = QStringLiteral("choice");
const QString kNoAdmin = QStringLiteral("noAdmin");
const QString kTransfer = QStringLiteral("transfer");
const QString kClosure = QStringLiteral("closure");
const QString kScheduled = QStringLiteral("scheduled");

// Joins the parts with one blank line between them, so two parts give "first\n\nsecond".
QString paragraphs(std::initializer_list<const char*> parts) {
    QStringList list;
    for (const char* p : parts)
        list << QString::fromUtf8(p);
    return list.join(QStringLiteral("\n\n"));
}

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

// Without a default app both handles stay empty. currentUser() then reports nobody, and the
// sequence ends quietly at the verification step.
AccountDeletionRequestScreen::AccountDeletionRequestScreen(QObject* parent) : QObject(parent) {
    if (cloud::App* app = cloud::App::defaultApp()) {
        m_db = app->firestore();
        m_auth = app->auth();
    }
}

AccountDeletionRequestScreen::AccountDeletionRequestScreen(cloud::Firestore db, cloud::Auth auth,
                                                           QObject* parent)
    : QObject(parent), m_db(std::move(db)), m_auth(std::move(auth)) {}

AccountDeletionRequestScreen::~AccountDeletionRequestScreen() {
    // The open dialog answers "no": the sequence resumes, finds the screen gone and stops.
    if (auto open = std::exchange(m_answer, std::nullopt))
        open->resolve(Answer{});
}

std::optional<cloud::User> AccountDeletionRequestScreen::currentUser() const {
    return m_auth ? m_auth->currentUser() : std::nullopt;
}

// Rows keep the order of m_heirs, because the view answers with a row's position and chooseHeir()
// uses it as an index into that vector.
QVariantList AccountDeletionRequestScreen::heirs() const {
    QVariantList rows;
    for (const auto& heir : m_heirs)
        rows << QVariantMap{
            {"memberId", q(heir.memberId)},
            {"title", heir.name.empty() ? QString(dr::kUnnamedAdmin) : q(heir.name)},
            {"subtitle", q(heir.email)},
        };
    return rows;
}

// The position in this list is the reasonIndex that scheduleClosure() expects, so the order must
// stay that of kClosureReasons.
QStringList AccountDeletionRequestScreen::closureReasons() const {
    QStringList reasons;
    for (const char* r : dr::kClosureReasons)
        reasons << QString::fromUtf8(r);
    return reasons;
}

// The view looks the texts up by these keys. The 14 days are plain wording here and in the notices
// further down; nothing in this class calculates them.
QVariantMap AccountDeletionRequestScreen::texts() const {
    return QVariantMap{
        {"warningTitle", "Delete Account"},
        {"warningText",
         paragraphs({"Your account and associated business data will be scheduled for permanent "
                     "deletion.",
                     "Your account will remain recoverable for 14 days. During this period, you "
                     "can cancel the deletion and continue using your account.",
                     "After the 14-day recovery period, the deletion may become permanent and your "
                     "account and associated data may no longer be recoverable.",
                     "Before continuing, you will be required to verify your email and password."})},
        {"cancel", "Cancel"},
        {"continue", "Continue"},
        {"verifyTitle", "Verify Your Account"},
        {"verifyText",
         "For your security, verify your email and password before continuing with account "
         "deletion."},
        {"email", "Email"},
        {"password", "Password"},
        {"showPassword", "Show password"},
        {"hidePassword", "Hide password"},
        {"verify", "Verify"},
        {"choiceTitle", "What Would You Like To Do?"},
        {"choiceText", paragraphs({"Your email and password have been verified.",
                                   "Choose what should happen to this business."})},
        {"keep", "KEEP MY ACCOUNT"},
        {"transfer", "TRANSFER OWNERSHIP"},
        {"close", "CLOSE BUSINESS"},
        {"transferTitle", "Transfer Ownership"},
        {"transferText",
         "Select an active Admin who will become the owner after the 14-day recovery period."},
        {"upperCancel", "CANCEL"},
        {"upperContinue", "CONTINUE"},
        {"closureTitle", "Close Business"},
        {"closureIntro",
         "You have chosen not to transfer ownership. Your business will be scheduled for "
         "permanent deletion after the 14-day recovery period."},
        {"reasonLabel", "Reason for closing"},
        {"detailsLabel", "Additional information (optional)"},
        {"closureRecovery",
         "Your business will remain recoverable for 14 days. You can cancel the deletion during "
         "this period."},
        {"confirmLabel", "Type DELETE BUSINESS to continue"},
        {"scheduleClosure", "SCHEDULE CLOSURE"},
        {"ok", "OK"},
    };
}

void AccountDeletionRequestScreen::showMessage(const QString& text) {
    TransientMessages::instance().show(text);
}

void AccountDeletionRequestScreen::setDialogMessage(const QString& text) {
    if (m_dialogMessage == text)
        return;
    m_dialogMessage = text;
    emit dialogMessageChanged();
}

// Repeating the same refusal leaves the property unchanged and sends no signal for it, but the
// transient message is shown again each time.
void AccountDeletionRequestScreen::showDialogMessage(const QString& text) {
    setDialogMessage(text);
    showMessage(text);
}

// Calls must come in pairs, since m_working is a counter. The signal is sent only when the visible
// state flips: 0 to 1 and 1 to 0 notify, 1 to 2 does not.
void AccountDeletionRequestScreen::setWorking(bool on) {
    const bool before = working();
    m_working += on ? 1 : -1;
    if (before != working())
        emit workingChanged();
}

void AccountDeletionRequestScreen::setVerifyBusy(bool busy) {
    if (m_verifyBusy == busy)
        return;
    m_verifyBusy = busy;
    emit verifyBusyChanged();
}

// The stored copy and the returned one share one pending answer: answer() resolves the first and
// the caller awaits the second. The state is complete before dialogChanged goes out, so a handler
// that answers at once already finds the dialog open and its old refusal cleared.
async::OneShot<AccountDeletionRequestScreen::Answer> AccountDeletionRequestScreen::ask(
    const QString& dialog) {
    async::OneShot<Answer> answer;
    m_answer = answer;
    m_dialog = dialog;
    setDialogMessage(QString());
    emit dialogChanged();
    return answer;
}

// Drops an answer for a dialog that is not the open one, such as a second click that arrives after
// the first has closed it.
void AccountDeletionRequestScreen::answer(const QString& dialog, Answer value) {
    if (m_dialog != dialog || !m_answer)
        return;
    // The dialog is cleared before the answer is resolved, because the resumed chain may call
    // ask() for the next dialog and clearing afterwards would wipe that one out. closeNotice()
    // passes m_dialog itself as the reference, so `dialog` must not be read once m_dialog has been
    // emptied.
    auto open = std::exchange(m_answer, std::nullopt);
    m_dialog = kNone;
    emit dialogChanged();
    open->resolve(std::move(value));
}

// ---- The sequence ----

void AccountDeletionRequestScreen::requestAccountDeletion() {
    if (m_sequenceRunning)
        return;
    async::startDetached(_showDeleteAccountWarning());
}

// Checks the running flag itself as well, since it is public and can be started without
// requestAccountDeletion(). The flag stays set until the last dialog of the chain is closed, which
// keeps a second run from replacing m_answer under the first.
QCoro::Task<void> AccountDeletionRequestScreen::_showDeleteAccountWarning() {
    QPointer<AccountDeletionRequestScreen> self(this);
    if (m_sequenceRunning)
        co_return;
    m_sequenceRunning = true;
    std::string failure;
    try {
        auto warned = ask(kWarning);
        const Answer warning = co_await warned;
        if (!self)
            co_return;
        if (warning.positive) {
            auto verifying = self->_verifyDeleteAccountCredentials();
            const bool verified = co_await verifying;
            if (!self)
                co_return;
            if (verified) {
                auto choosing = self->_showFinalDeleteAccountConfirmation();
                const int choice = co_await choosing;
                if (!self)
                    co_return;
                if (choice == Transfer) {
                    auto transferring = self->_showTransferOwnershipDialog();
                    co_await transferring;
                } else if (choice == Close) {
                    auto closing = self->_showBusinessClosureDialog();
                    co_await closing;
                }
            }
        }
    } catch (...) {
        // An exception from any step ends the sequence here and goes to the log only; expected
        // failures are shown to the user by the steps themselves.
        failure = errorText(std::current_exception());
    }
    if (!self)
        co_return;
    if (!failure.empty())
        log("ACCOUNT DELETION REQUEST FAILED: " + failure);
    // Reached on every path while the screen lives: declined, finished or failed. The early
    // returns inside the try are taken only when the screen is gone.
    self->m_sequenceRunning = false;
}

// Returns true only after _reauthenticate() has accepted the password. With nobody signed in it
// returns false without opening a dialog. No QPointer is needed, as nothing of the screen is
// touched after the wait.
QCoro::Task<bool> AccountDeletionRequestScreen::_verifyDeleteAccountCredentials() {
    auto user = currentUser();
    if (!user)
        co_return false;
    m_verifyEmail = q(user->email().value_or(""));
    // Clears a busy state left over from an earlier run, which would otherwise block both
    // verifying and cancelling in the new dialog.
    setVerifyBusy(false);
    auto verifying = ask(kVerify);
    const Answer result = co_await verifying;
    co_return result.positive;
}

void AccountDeletionRequestScreen::verifyPassword(const QString& password) {
    if (m_dialog != kVerify || m_verifyBusy)
        return;
    const QString trimmed = password.trimmed();
    if (trimmed.isEmpty()) {
        showDialogMessage(kPasswordRequired);
        return;
    }
    setVerifyBusy(true);
    // Runs beside the main chain, which is still waiting for the dialog's answer. A wrong password
    // therefore leaves the dialog open for another try.
    async::startDetached(_reauthenticate(trimmed.toStdString()));
}

// Wrong password and invalid credential give the same text. Other cloud errors show their own
// message, or the general one if it is empty; exceptions of any other type give kUnableToVerify.
QString AccountDeletionRequestScreen::_verificationMessage(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const cloud::Exception& e) {
        if (e.code() == cloud::codes::kWrongPassword || e.code() == cloud::codes::kInvalidCredential)
            return kWrongPassword;
        if (e.code() == cloud::codes::kTooManyRequests)
            return kTooManyAttempts;
        return e.message().empty() ? QString(kVerificationFailed) : q(e.message());
    } catch (...) {
        return kUnableToVerify;
    }
}

QCoro::Task<void> AccountDeletionRequestScreen::_reauthenticate(std::string password) {
    QPointer<AccountDeletionRequestScreen> self(this);
    QString failure;
    try {
        auto user = currentUser();
        // A missing user is thrown rather than returned, so that it takes the same way as a failed
        // check: a refusal in the dialog and the busy state cleared.
        if (!user || !m_auth)
            throw cloud::Exception(cloud::codes::kNoCurrentUser, messages::kNotLoggedIn);
        // The account's own address: the text of the dialog's field is not used.
        auto auth = *m_auth;
        // `auth` is a local copy held by the coroutine, so the call does not depend on m_auth
        // while it is suspended.
        auto checking = auth.reauthenticateWithCredential(user->email().value_or(""),
                                                          std::move(password));
        co_await checking;
    } catch (...) {
        failure = _verificationMessage(std::current_exception());
    }
    // The result counts only while the verify dialog is still open; otherwise it is dropped.
    if (!self || self->m_dialog != kVerify)
        co_return;
    self->setVerifyBusy(false);
    if (!failure.isEmpty()) {
        self->showDialogMessage(failure);
        co_return;
    }
    self->answer(kVerify, Answer{true});
}

void AccountDeletionRequestScreen::cancelVerification() {
    // While a check is in flight cancelling is ignored, so the dialog stays until the result
    // arrives.
    if (m_verifyBusy)
        return;
    answer(kVerify, Answer{});
}

void AccountDeletionRequestScreen::answerWarning(bool proceed) {
    answer(kWarning, Answer{proceed});
}

// Any answer that is not positive means Keep, including the empty one sent when the screen is
// destroyed.
QCoro::Task<int> AccountDeletionRequestScreen::_showFinalDeleteAccountConfirmation() {
    auto choosing = ask(kChoice);
    const Answer result = co_await choosing;
    co_return result.positive ? result.index : int(Keep);
}

// Unknown values fall back to keeping the account: 7 becomes Keep and is sent as a negative
// answer, while Transfer is sent as positive with index 1.
void AccountDeletionRequestScreen::chooseAction(int choice) {
    if (choice != Transfer && choice != Close)
        choice = Keep;
    answer(kChoice, Answer{choice != Keep, choice});
}

QCoro::Task<void> AccountDeletionRequestScreen::_showTransferOwnershipDialog() {
    QPointer<AccountDeletionRequestScreen> self(this);
    auto user = currentUser();
    if (!user || !m_db)
        co_return;
    const std::string uid = user->uid();
    AccountDeletionRequestService service(*m_db);
    std::vector<DeletionHeir> heirs;
    std::string failure;
    // Recorded as a flag so that the message is shown after the try block, once the working state
    // has been taken back.
    bool noCompany = false;
    setWorking(true);
    try {
        auto readingProfile = service.readCompanyId(uid);
        const std::string companyId = co_await readingProfile;
        // Returning without setWorking(false) is right here, as the counter went away with the
        // screen.
        if (!self)
            co_return;
        if (companyId.empty()) {
            noCompany = true;
        } else {
            auto readingMembers = service.readEligibleHeirs(companyId, uid);
            heirs = co_await readingMembers;
        }
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (!self)
        co_return;
    self->setWorking(false);
    if (noCompany) {
        self->showMessage(dr::kCompanyNotFound);
        co_return;
    }
    // A failed read is reported separately from an empty list, so an error does not appear as "No
    // Admin Available".
    if (!failure.empty()) {
        self->showMessage(kHeirsFailed + q(failure));
        co_return;
    }
    if (heirs.empty()) {
        self->m_notice = QVariantMap{
            {"title", "No Admin Available"},
            {"text", paragraphs({"Your company currently has no active Admin who can receive "
                                 "ownership.",
                                 "Please add an Admin to your company first, then return here to "
                                 "transfer ownership."})},
        };
        auto noticing = self->ask(kNoAdmin);
        co_await noticing;
        co_return;
    }
    self->m_heirs = std::move(heirs);
    auto choosing = self->ask(kTransfer);
    const Answer chosen = co_await choosing;
    if (!self)
        co_return;
    const auto& list = self->m_heirs;
    // The index is checked again against the list at the time of use, although chooseHeir() has
    // already checked it.
    if (!chosen.positive || chosen.index < 0 || chosen.index >= int(list.size()))
        co_return;
    // Copied out of m_heirs, so the request does not depend on the member list any longer.
    const DeletionHeir heir = list[size_t(chosen.index)];
    AccountDeletionRequest request;
    request.deletionType = docs::deletionType::kOwnershipTransfer;
    request.pendingOwnerMemberId = heir.memberId;
    request.pendingOwnerId = heir.userId;
    request.pendingOwnerName = heir.name;
    request.pendingOwnerEmail = heir.email;
    auto scheduling = self->_scheduleAccountDeletion(std::move(request));
    co_await scheduling;
}

// The -1 of "CANCEL" and any index outside the list close the dialog with a negative answer. With
// two heirs, 0 and 1 choose and 2 cancels.
void AccountDeletionRequestScreen::chooseHeir(int index) {
    if (index < 0 || index >= int(m_heirs.size())) {
        answer(kTransfer, Answer{});
        return;
    }
    answer(kTransfer, Answer{true, index});
}

QCoro::Task<void> AccountDeletionRequestScreen::_showBusinessClosureDialog() {
    QPointer<AccountDeletionRequestScreen> self(this);
    auto closing = ask(kClosure);
    const Answer confirmed = co_await closing;
    if (!self || !confirmed.positive)
        co_return;
    AccountDeletionRequest request;
    request.deletionType = docs::deletionType::kBusinessClosure;
    // The index is used without a check, so it relies on scheduleClosure() being the only sender
    // of a positive closure answer and having tested the range.
    request.businessClosureReason = dr::kClosureReasons[size_t(confirmed.index)];
    request.businessClosureDetails = docs::trim(confirmed.text);
    auto scheduling = self->_scheduleAccountDeletion(std::move(request));
    co_await scheduling;
}

void AccountDeletionRequestScreen::scheduleClosure(int reasonIndex, const QString& details,
                                                   const QString& confirmation) {
    // Tested before the input, so that a late call cannot place a closure refusal inside another
    // dialog.
    if (m_dialog != kClosure)
        return;
    // Spaces around the phrase are ignored but case counts: " DELETE BUSINESS " passes, "delete
    // business" is refused.
    if (confirmation.trimmed() != QLatin1String(kDeleteBusiness)) {
        showDialogMessage(kTypeDeleteBusiness);
        return;
    }
    if (reasonIndex < 0 || reasonIndex >= int(dr::kClosureReasons.size())) {
        showDialogMessage(dr::kReasonRequired);
        return;
    }
    answer(kClosure, Answer{true, reasonIndex, details.toStdString()});
}

void AccountDeletionRequestScreen::cancelClosure() {
    answer(kClosure, Answer{});
}

void AccountDeletionRequestScreen::closeNotice() {
    // Serves both notices, whose callers wait for the close and ignore the answer's value. In any
    // other dialog the call does nothing, so it cannot confirm a warning or a choice.
    if (m_dialog == kNoAdmin || m_dialog == kScheduled)
        answer(m_dialog, Answer{true});
}

QCoro::Task<void> AccountDeletionRequestScreen::_scheduleAccountDeletion(
    AccountDeletionRequest request) {
    QPointer<AccountDeletionRequestScreen> self(this);
    auto user = currentUser();
    if (!user || !m_db)
        co_return;
    // Read now because the request is moved into schedule() below, and the notice after the write
    // still depends on its type.
    const bool transfer = request.deletionType == docs::deletionType::kOwnershipTransfer;
    // The clock is read once: the scheduled times are counted from this instant.
    const DateTime requestedAt = DateTime::now();
    AccountDeletionRequestService service(*m_db);
    std::string failure;
    setWorking(true);
    try {
        auto writing = service.schedule(user->uid(), std::move(request), requestedAt);
        co_await writing;
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (!self)
        co_return;
    self->setWorking(false);
    // A failed write shows a transient message and ends the sequence without the "scheduled"
    // notice, so that notice appears only after schedule() has completed.
    if (!failure.empty()) {
        self->showMessage(kScheduleFailed + q(failure));
        co_return;
    }
    if (transfer)
        self->m_notice = QVariantMap{
            {"title", "Ownership Transfer Scheduled"},
            {"text", paragraphs({"Ownership transfer has been scheduled.",
                                 "You remain the owner during the 14-day recovery period. You can "
                                 "cancel the request during this period.",
                                 "After 14 days, the selected Admin will be verified again before "
                                 "ownership is transferred."})},
        };
    else
        self->m_notice = QVariantMap{
            {"title", "Business Closure Scheduled"},
            {"text", paragraphs({"Your business has been scheduled for permanent deletion.",
                                 "You have 14 days to cancel and recover your business.",
                                 "After the recovery period, permanent deletion will be processed."})},
        };
    auto noticing = self->ask(kScheduled);
    co_await noticing;
}

}  // namespace ostrel
