/*
 * Runs sign-in, account creation and password reset as coroutines, and turns each outcome into one
 * message for the user. The invokable methods start a run method detached. For sign-in and account
 * creation, the run method copies and trims the inputs and awaits a free coroutine that knows
 * nothing of the screen, so the backend work can finish after the page is gone. That coroutine
 * authenticates first, because the account's uid keys the documents it then reads and writes, and
 * afterwards looks for a pending invitation to accept. Failures travel up as exceptions and become
 * text in the run method, which touches the screen again only if its QPointer still holds.
 */
#include "login_screen.h"

#include <QPointer>

#include <stdexcept>

#include <async/async.h>
#include <cloud/exception.h>

#include "login_invitations.h"
#include "models/account_documents.h"
#include "services/account_creation_tracker.h"

namespace ostrel {

namespace pf = docs::profileField;
namespace cf = docs::companyField;
namespace mf = docs::memberField;
namespace inf = docs::invitationField;
using shell::AcceptableInvitation;
using shell::OwnFailure;

namespace {

// A failure of the sign-in backend itself, kept apart from the document database's: the two
// are reported differently.
class AuthFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string normalisedEmail(const QString& text) {
    return docs::lower(docs::trim(text.toStdString()));
}

// Passwords go through this on sign-in as well as on creation. Both sides have to trim in the same
// way, or a password typed with a trailing space would create an account that the same typing
// could not open.
std::string trimmed(const QString& text) {
    return docs::trim(text.toStdString());
}

// Upper-cases the role and appends it to the lead, so the lead must end in a space: "Welcome! You
// are now an active " with role "manager" gives "Welcome! You are now an active MANAGER of this
// company."
QString activeRoleText(const char* lead, const std::string& role) {
    return QString::fromUtf8(lead) + QString::fromStdString(role).toUpper() +
           QStringLiteral(" of this company.");
}

// Rethrows the stored exception to sort it by type. An AuthFailure with an empty text gives "Login
// failed.", while a database error with an empty text blames the invitation step, since the
// database is used only after authentication has succeeded.
QString loginFailureText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const AuthFailure& e) {
        return *e.what() ? QString::fromStdString(e.what()) : QStringLiteral("Login failed.");
    } catch (const cloud::Exception& e) {
        return e.message().empty() ? QStringLiteral("Could not process company invitation.")
                                   : QString::fromStdString(e.message());
    } catch (...) {
    }
    // Reached by every other exception type. The catch-all above is deliberately empty, so that
    // control falls through to here.
    return QString::fromStdString(shell::withoutExceptionPrefix(shell::errorText(error)));
}

// Sorts errors as loginFailureText does, with its own fallback texts. Other exceptions get the
// prefix "Error: " and keep the full errorText, where sign-in strips the exception prefix.
QString creationFailureText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const AuthFailure& e) {
        return *e.what() ? QString::fromStdString(e.what())
                         : QStringLiteral("Account creation failed.");
    } catch (const cloud::Exception& e) {
        return e.message().empty() ? QStringLiteral("Could not save account information.")
                                   : QString::fromStdString(e.message());
    } catch (...) {
    }
    return QStringLiteral("Error: ") + QString::fromStdString(shell::errorText(error));
}

// Does nothing for an empty message, which is how a successful new-owner registration stays
// silent, and nothing when no showMessage callback is set.
void show(const shell::Services& services, const QString& message) {
    if (!message.isEmpty() && services.showMessage)
        services.showMessage(message);
}

// The company the account's profile names, or "" (no profile, or none named).
QCoro::Task<std::string> companyOfProfile(cloud::Firestore db, std::string uid) {
    // db and uid are taken by value, so the coroutine frame owns them and they stay valid while
    // the read is suspended.
    auto ref = docs::userProfile(db, uid);
    auto snapshot = co_await ref.get();
    co_return snapshot.exists() ? docs::text(snapshot.data(), pf::kCompanyId) : std::string();
}

void logInvitationResults(const std::string& email, const cloud::QuerySnapshot& results) {
    // The parentheses matter: they select the count-and-character constructor and give 46 equals
    // signs. Braces would be read as a list of characters.
    const std::string frame(LoginScreen::kInvitationDebugFrame, '=');
    shell::log(frame);
    shell::log("INVITATION DEBUG");
    shell::log("LOGIN EMAIL: \"" + email + "\"");
    shell::log("INVITATION RESULTS: " + std::to_string(results.size()));
    for (const auto& doc : results.docs()) {
        shell::log("INVITATION ID: " + doc.id());
        shell::log("INVITATION DATA: " + cloud::Value(doc.data()).debugString());
    }
    shell::log(frame);
}

// The status, the accepting account and the time belong together in one update. The server fills
// in the time, so the client's clock plays no part.
cloud::Map invitationAccepted(const std::string& uid) {
    return cloud::Map{
        {inf::kStatus, docs::invitationStatus::kAccepted},
        {inf::kUserId, uid},
        {inf::kAcceptedAt, cloud::Value::serverTimestamp()},
    };
}

// Builds the fields that turn an invited member into an active one. Name and role come from the
// invitation, not from what the user typed. Sign-in passes withBranch as true and writes the
// branch as well; registration passes false and leaves both branch fields out of this update.
cloud::Map memberAccepted(const std::string& uid, const std::string& email,
                          const AcceptableInvitation& inv, bool withBranch) {
    cloud::Map fields{
        {mf::kUserId, uid},
        {mf::kName, inv.name},
        {mf::kEmail, email},
        {mf::kRole, inv.role},
        {mf::kStatus, docs::memberStatus::kActive},
    };
    if (withBranch) {
        fields.set(mf::kBranchId, inv.branchId);
        fields.set(mf::kBranchName, inv.branchName);
    }
    fields.set(mf::kAcceptedAt, cloud::Value::serverTimestamp());
    return fields;
}

// Sign-in after its input checks: the account, then its invitation. Returns the message.
QCoro::Task<QString> signIn(shell::Services services, std::string email, std::string password) {
    // Thrown inside the coroutine, so an empty input reaches the user through the same catch block
    // in runLogin as a backend failure.
    if (email.empty() || password.empty())
        throw OwnFailure("Please enter your email and password.");
    cloud::Auth auth = services.authentication();
    cloud::Firestore db = services.database();
    std::optional<cloud::User> user;
    // The try block covers the authentication call alone. Database errors further down stay
    // cloud::Exception, and that difference in type is what lets loginFailureText choose the right
    // fallback.
    try {
        auto signingIn = auth.signInWithEmailAndPassword(email, password);
        user = co_await std::move(signingIn);
    } catch (const cloud::Exception& e) {
        throw AuthFailure(e.message());
    }
    // An empty uid counts as a failure because the uid names the profile document read next.
    if (!user || user->uid().empty())
        throw OwnFailure("Login failed.");
    const std::string uid = user->uid();

    // An account that belongs to a company already never joins another one by signing in.
    auto lookup = companyOfProfile(db, uid);
    const std::string companyId = co_await std::move(lookup);
    // This return comes before any invitation query, so for an account with a company, sign-in
    // writes nothing to the database.
    if (!companyId.empty()) {
        shell::logBlock(
            {"INVITATION DEBUG", "LOGIN EMAIL: \"" + email + "\"",
             "ACCOUNT ALREADY BELONGS TO COMPANY: " + companyId, "PENDING INVITATIONS NOT CHECKED"},
            LoginScreen::kInvitationDebugFrame);
        co_return QStringLiteral("Login successful.");
    }

    auto querying = shell::pendingInvitations(db, email);
    auto results = co_await std::move(querying);
    logInvitationResults(email, results);
    auto choosing =
        shell::firstAcceptable(db, results, email, "The company membership could not be found.");
    auto invitation = co_await std::move(choosing);
    // Having no acceptable invitation is a normal result, not an error: the user is signed in and
    // is merely told so.
    if (!invitation) {
        shell::log("NO PENDING INVITATION FOUND FOR: " + email);
        co_return QStringLiteral("Login successful. No pending company invitation found.");
    }

    // The reference points into the local optional, which lives in the coroutine frame and so
    // stays valid across the awaits below.
    const AcceptableInvitation& inv = *invitation;
    // Three separate writes follow, each awaited before the next: member, profile, invitation. A
    // failure throws and skips the rest. If the member or the profile write fails, the invitation
    // has not been marked accepted by this run, and the next sign-in can look it up again as long
    // as the profile names no company.
    auto memberRef = docs::companyMember(db, inv.companyId, inv.memberId);
    auto memberFields = memberAccepted(uid, email, inv, true);
    auto memberUpdate = memberRef.update(std::move(memberFields));
    co_await std::move(memberUpdate);
    auto profileRef = docs::userProfile(db, uid);
    cloud::Map profile{
        {pf::kEmail, email},   {pf::kCompanyId, inv.companyId}, {pf::kMemberId, inv.memberId},
        {pf::kRole, inv.role}, {pf::kBranchId, inv.branchId},   {pf::kBranchName, inv.branchName},
    };
    // Merging keeps profile fields that are not listed here, such as the full name and phone that
    // registration stores.
    auto merge = cloud::SetOptions::Merge();
    auto profileWrite = profileRef.set(std::move(profile), merge);
    co_await std::move(profileWrite);
    auto invitationRef = docs::invitation(db, inv.id);
    auto accepted = invitationAccepted(uid);
    auto invitationUpdate = invitationRef.update(std::move(accepted));
    co_await std::move(invitationUpdate);
    shell::logBlock({"INVITATION ACCEPTED", "EMAIL: " + email, "COMPANY: " + inv.companyId,
                     "MEMBER: " + inv.memberId, "ROLE: " + inv.role},
                    LoginScreen::kAcceptedFrame);
    co_return activeRoleText("Welcome! You are now an active ", inv.role);
}

// The inputs of one registration, copied out of the screen. It is moved into the coroutine, so
// later edits on the page cannot change an operation that is already running.
struct Registration {
    std::string email;
    std::string password;
    std::string fullName;
    std::string phone;
};

// Account creation after its input checks. Returns the message ("" for a new owner).
QCoro::Task<QString> registerAccount(shell::Services services, Registration r) {
    // From before the account exists until its documents are written: the gates read the
    // profile only after this.
    AccountCreationScope creating;
    cloud::Auth auth = services.authentication();
    cloud::Firestore db = services.database();
    std::optional<cloud::User> user;
    // As in signIn, only the authentication call is wrapped, so later database errors keep their
    // own type and fallback text.
    try {
        auto creatingUser = auth.createUserWithEmailAndPassword(r.email, r.password);
        user = co_await std::move(creatingUser);
    } catch (const cloud::Exception& e) {
        throw AuthFailure(e.message());
    }
    if (!user || user->uid().empty())
        throw OwnFailure("Account could not be created.");
    const std::string uid = user->uid();

    // The query runs after the account has been created. Its result decides between the two ways
    // of finishing: joining the inviting company, or founding a new one.
    auto querying = shell::pendingInvitations(db, r.email);
    auto results = co_await std::move(querying);
    auto choosing = shell::firstAcceptable(
        db, results, r.email,
        "The company membership associated with this invitation could not be found.");
    auto invitation = co_await std::move(choosing);
    auto profileRef = docs::userProfile(db, uid);

    if (invitation) {
        const AcceptableInvitation& inv = *invitation;
        auto memberRef = docs::companyMember(db, inv.companyId, inv.memberId);
        auto memberFields = memberAccepted(uid, r.email, inv, false);
        auto memberUpdate = memberRef.update(std::move(memberFields));
        co_await std::move(memberUpdate);
        auto existing = co_await profileRef.get();
        // The profile is written below without merge and would replace a whole existing document,
        // so an existing profile ends the operation before that write.
        if (existing.exists())
            throw OwnFailure(
                "This account already has a company profile. Please sign in instead of "
                "creating a new company.");
        cloud::Map profile{
            {pf::kEmail, r.email},
            {pf::kCompanyId, inv.companyId},
            {pf::kMemberId, inv.memberId},
            {pf::kRole, inv.role},
            {pf::kBranchId, inv.branchId},
            {pf::kBranchName, inv.branchName},
            {pf::kName, r.fullName},
            {pf::kPhone, r.phone},
            {pf::kCreatedAt, cloud::Value::serverTimestamp()},
        };
        auto profileWrite = profileRef.set(std::move(profile));
        co_await std::move(profileWrite);
        auto invitationRef = docs::invitation(db, inv.id);
        auto accepted = invitationAccepted(uid);
        auto invitationUpdate = invitationRef.update(std::move(accepted));
        co_await std::move(invitationUpdate);
        co_return activeRoleText("Account created successfully. You are now an active ", inv.role);
    }

    // A new owner: all three documents or none, so no reader ever sees half of them.
    const std::string displayName = docs::trim(user->displayName().value_or(""));
    // The owner's uid serves as the company's id and also as the id of the owner's member
    // document. For uid "u1" the profile names company "u1", and its owner is member "u1" of it.
    auto companyRef = docs::company(db, uid);
    auto ownerRef = docs::companyMember(db, uid, uid);
    // The batch only collects the three writes; nothing is stored until commit() below, where they
    // succeed or fail together.
    auto batch = db.batch();
    batch.set(profileRef, cloud::Map{
                              {pf::kEmail, r.email},
                              {pf::kCompanyId, uid},
                              {pf::kRole, docs::role::kOwner},
                              {pf::kBusinessOnboardingStatus, docs::onboarding::kNotStarted},
                              {pf::kName, r.fullName},
                              {pf::kPhone, r.phone},
                              {pf::kCreatedAt, cloud::Value::serverTimestamp()},
                          });
    batch.set(companyRef, cloud::Map{
                              {cf::kCompanyName, ""},
                              {cf::kOwnerId, uid},
                              {cf::kOwnerEmail, r.email},
                              {cf::kCreatedAt, cloud::Value::serverTimestamp()},
                          });
    // The member name is the account's display name. When that is missing or blank,
    // shell::localPart of the e-mail address stands in, so the name does not depend on a display
    // name being set.
    batch.set(ownerRef,
              cloud::Map{
                  {mf::kUserId, uid},
                  {mf::kName, displayName.empty() ? shell::localPart(r.email) : displayName},
                  {mf::kEmail, r.email},
                  {mf::kRole, docs::role::kOwner},
                  {mf::kStatus, docs::memberStatus::kActive},
                  {mf::kCreatedAt, cloud::Value::serverTimestamp()},
              });
    co_await batch.commit();
    co_return QString();
}

}  // namespace

LoginScreen::LoginScreen(QObject* parent) : LoginScreen(shell::Services::defaultApp(), parent) {}

// Takes the services by value and keeps them. Passing other services here replaces the backend and
// the message output for the whole screen.
LoginScreen::LoginScreen(shell::Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services)) {}

LoginScreen::~LoginScreen() = default;

// Like the other setters, returns early on an equal value, so the change signal fires only for
// real changes and a two-way binding cannot bounce the same value back and forth.
void LoginScreen::setEmail(const QString& value) {
    if (value == m_email)
        return;
    m_email = value;
    emit emailChanged();
}

void LoginScreen::setPassword(const QString& value) {
    if (value == m_password)
        return;
    m_password = value;
    emit passwordChanged();
}

void LoginScreen::setConfirmPassword(const QString& value) {
    if (value == m_confirmPassword)
        return;
    m_confirmPassword = value;
    emit confirmPasswordChanged();
}

void LoginScreen::setFullName(const QString& value) {
    if (value == m_fullName)
        return;
    m_fullName = value;
    emit fullNameChanged();
}

void LoginScreen::setPhone(const QString& value) {
    if (value == m_phone)
        return;
    m_phone = value;
    emit phoneChanged();
}

void LoginScreen::setIsRegistering(bool value) {
    if (value == m_isRegistering)
        return;
    m_isRegistering = value;
    emit isRegisteringChanged();
}

// Private, because the property is read-only for the page: only the run methods switch it.
void LoginScreen::setLoading(bool value) {
    if (value == m_isLoading)
        return;
    m_isLoading = value;
    emit isLoadingChanged();
}

void LoginScreen::login() {
    async::startDetached(runLogin());
}

void LoginScreen::createAccount() {
    async::startDetached(runCreateAccount());
}

void LoginScreen::resetPassword() {
    async::startDetached(runResetPassword());
}

// The QPointer turns null when the screen is destroyed, and the services are copied because
// m_services would go with it. Inputs are read before the first await; after it, no member may be
// touched until self has been tested.
QCoro::Task<void> LoginScreen::runLogin() {
    QPointer<LoginScreen> self(this);
    const shell::Services services = m_services;
    setLoading(true);
    QString message;
    try {
        auto signingIn = signIn(services, normalisedEmail(m_email), trimmed(m_password));
        message = co_await std::move(signingIn);
    } catch (...) {
        // The text is built once, so the log and the user get the same wording.
        message = loginFailureText(std::current_exception());
        shell::log("LOGIN FAILED: " + message.toStdString());
    }
    // Authentication can close the page before signIn returns. The writes are done by then, and
    // only the message and the busy flag are dropped.
    if (!self)
        co_return;
    show(services, message);
    setLoading(false);
}

QCoro::Task<void> LoginScreen::runCreateAccount() {
    QPointer<LoginScreen> self(this);
    const shell::Services services = m_services;
    Registration registration{normalisedEmail(m_email), trimmed(m_password), trimmed(m_fullName),
                              trimmed(m_phone)};
    const std::string confirmation = trimmed(m_confirmPassword);
    // These checks return before setLoading(true), so no early exit has to reset the flag. The
    // comparison below works on trimmed texts: "abc " and "abc" count as equal.
    if (registration.email.empty() || registration.password.empty() || confirmation.empty()) {
        show(services, QStringLiteral("Please enter your email, password, and confirm password."));
        co_return;
    }
    if (registration.password != confirmation) {
        show(services, QStringLiteral("Passwords do not match."));
        co_return;
    }
    setLoading(true);
    QString message;
    try {
        // The registration is moved away here and must not be read afterwards.
        auto creating = registerAccount(services, std::move(registration));
        message = co_await std::move(creating);
    } catch (...) {
        message = creationFailureText(std::current_exception());
        shell::log("ACCOUNT CREATION FAILED: " + message.toStdString());
    }
    if (!self)
        co_return;
    show(services, message);
    setLoading(false);
}

// Leaves isLoading alone, unlike the other two operations. The address is trimmed but keeps its
// case.
QCoro::Task<void> LoginScreen::runResetPassword() {
    QPointer<LoginScreen> self(this);
    const shell::Services services = m_services;
    const std::string email = trimmed(m_email);
    if (email.empty()) {
        show(services, QStringLiteral("Please enter your email address first."));
        co_return;
    }
    // Starts as the success text and is replaced only if something throws, so one show() at the
    // end serves both outcomes.
    QString message = QStringLiteral("Password reset email sent. Please check your inbox.");
    try {
        cloud::Auth auth = services.authentication();
        auto sending = auth.sendPasswordResetEmail(email);
        co_await std::move(sending);
    } catch (...) {
        message = QStringLiteral("Unable to send password reset email: ") +
                  QString::fromStdString(shell::errorText(std::current_exception()));
    }
    if (self)
        show(services, message);
}

}  // namespace ostrel
