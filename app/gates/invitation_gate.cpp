#include "invitation_gate.h"

#include <memory>

#include <async/async.h>

#include "invitation_check.h"

namespace ostrel {

InvitationGate::InvitationGate(QObject* parent)
    : InvitationGate(gates::Backend::defaultApp(), parent) {}

InvitationGate::InvitationGate(gates::Backend backend, QObject* parent)
    : QObject(parent), m_backend(std::move(backend)) {
    async::startDetached(_checkInvitation());
}

InvitationGate::~InvitationGate() = default;

InvitationGate::Page InvitationGate::page() const {
    if (m_loading)
        return Page::Loading;
    if (!m_successText.isEmpty())
        return Page::Success;
    if (!m_errorText.isEmpty())
        return Page::Error;
    if (m_needsOnboarding)
        return Page::Onboarding;
    return Page::Dashboard;
}

void InvitationGate::setStep(const char* step) {
    m_step = QString::fromUtf8(step);
    emit currentStepChanged();
}

void InvitationGate::finishDashboard() {
    m_loading = false;
    emit stateChanged();
}

void InvitationGate::finishOnboarding() {
    m_needsOnboarding = true;
    m_loading = false;
    emit stateChanged();
}

void InvitationGate::finishSuccess(const QString& text) {
    m_successText = text;
    m_loading = false;
    emit stateChanged();
}

void InvitationGate::finishError(const std::string& step, const std::string& error) {
    m_errorText = QStringLiteral("Step: ") + QString::fromStdString(step) + QStringLiteral("\n\n") +
                  QString::fromStdString(gates::withoutExceptionPrefix(error));
    m_loading = false;
    emit stateChanged();
}

QCoro::Task<void> InvitationGate::_checkInvitation() {
    QPointer<InvitationGate> self(this);
    // The check outlives the gate when the gate is closed part-way: its writes go on.
    auto check = std::make_shared<InvitationCheck>(m_backend, self);
    InvitationCheck::Outcome outcome;
    std::exception_ptr failure;
    try {
        outcome = co_await check->run();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        const std::string error = gates::errorText(failure);
        gates::logBlock({"INVITATION GATE ERROR", "FAILED STEP: " + check->step(),
                         "ERROR: " + error},
                        42);
        if (self)
            self->finishError(check->step(), error);
        co_return;
    }
    if (!self)
        co_return;
    switch (outcome.kind) {
    case InvitationCheck::Outcome::Kind::Dashboard:
        self->finishDashboard();
        break;
    case InvitationCheck::Outcome::Kind::Onboarding:
        self->finishOnboarding();
        break;
    case InvitationCheck::Outcome::Kind::Success:
        self->finishSuccess(outcome.successText);
        break;
    }
}

void InvitationGate::onboardingCompleted() {
    if (!m_needsOnboarding)
        return;
    m_needsOnboarding = false;
    emit stateChanged();
}

void InvitationGate::continueToDashboard() {
    if (m_successText.isEmpty())
        return;
    m_successText.clear();
    emit stateChanged();
}

void InvitationGate::signOut() {
    if (!m_backend.auth)
        return;
    auto auth = *m_backend.auth;
    async::startDetached([](cloud::Auth auth) -> QCoro::Task<void> {
        co_await auth.signOut();
    }(std::move(auth)));
}

}  // namespace ostrel
