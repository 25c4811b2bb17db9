#pragma once

// The invitation gate's check, apart from the gate object: it holds copies of everything it
// needs, so its writes go on when the gate is closed part-way; it reports to the gate only
// while the gate still exists.

#include <QPointer>
#include <QString>

#include <optional>
#include <string>

#include <cloud/firestore.h>
#include <qcoro/qcorotask.h>

#include "ui/gate_support.h"

namespace ostrel {

class InvitationGate;

class InvitationCheck {
public:
    struct Outcome {
        enum class Kind { Dashboard, Onboarding, Success };
        Kind kind = Kind::Dashboard;
        QString successText;
    };

    InvitationCheck(gates::Backend backend, QPointer<InvitationGate> gate);

    // The whole check. Throws on a failure; `step()` then names the step that failed.
    [[nodiscard]] QCoro::Task<Outcome> run();
    const std::string& step() const { return m_step; }

private:
    struct Invitation;
    struct Candidate;

    void setStep(const char* step);
    // The gate was closed. A check stops then before its first write; once it has begun to
    // write, it finishes so that no acceptance is left half done.
    bool closed() const { return m_gate.isNull(); }
    // Steps 4-9: the profile names a company.
    [[nodiscard]] QCoro::Task<Outcome> connected(cloud::Map profile);
    // The member document wins over the profile's role and workplace.
    [[nodiscard]] QCoro::Task<void> syncFromMember(const cloud::Map& profile, const cloud::Map& member);
    // Steps 10-20: no company in the profile.
    [[nodiscard]] QCoro::Task<Outcome> viaInvitations(bool hasProfile);
    // Reads what the invitation points to; an invitation that cannot be honoured gives its
    // reason instead (store errors are thrown).
    [[nodiscard]] QCoro::Task<Candidate> examine(cloud::DocumentSnapshot invitation);
    [[nodiscard]] QCoro::Task<void> accept(Candidate candidate);
    [[nodiscard]] QCoro::Task<Outcome> alreadyActive(Candidate candidate);
    [[nodiscard]] QCoro::Task<Outcome> createOwnerDocuments();

    cloud::Map profileOfAcceptance(const Candidate& candidate, const std::string& role) const;
    cloud::Map invitationAccepted() const;

    const cloud::Firestore& db() const { return *m_backend.db; }

    gates::Backend m_backend;
    QPointer<InvitationGate> m_gate;
    std::string m_uid;
    std::string m_email;
    std::string m_displayName;
    std::string m_step;
};

}  // namespace ostrel
