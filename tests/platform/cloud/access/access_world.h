#pragma once

// The shared world of the access tests: two companies, their people, records, invitations and
// support requests, and one signed-in client per kind of caller. A harness builds it on one
// backend with service rights (nothing of it goes through the rules) and hands out clients.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cloud/backend.h"
#include "cloud/firestore.h"

namespace accesstable {

enum Who : unsigned {
    Owner,       // owner of company "compA"
    Admin,       // admin of compA, branch b1
    Manager,     // manager of compA, branch b1
    Staff,       // staff of compA, branch b1
    OtherOwner,  // owner of company "compB"
    Platform,    // a platform owner without a company
    Invitee,     // the address of compA's pending invitation, no profile yet
    Stranger,    // signed in, no profile, no company
    Anonymous,   // not signed in
    kWhoCount
};
const char* nameOf(Who who);

struct Account {
    std::string uid;    // empty for Anonymous
    std::string email;  // lower-case
};
using Accounts = std::array<Account, kWhoCount>;

// The world's documents for these accounts, as plain sets.
std::vector<cloud::Write> world(const Accounts& accounts);

class Harness {
public:
    virtual ~Harness() = default;
    virtual std::optional<std::string> skipReason() const = 0;
    // Puts the world back as it was first built.
    virtual void reset() = 0;
    virtual const Accounts& accounts() const = 0;
    // The client API signed in as `who`.
    virtual cloud::Firestore as(Who who) = 0;
    // The object store of the caller last signed in with `as`; nothing where it cannot be
    // tested (no storage emulator runs here).
    virtual std::shared_ptr<cloud::StorageBackend> objects() { return nullptr; }
};

struct HarnessFactory {
    std::string name;
    std::function<std::unique_ptr<Harness>()> make;
};
const std::vector<HarnessFactory>& harnesses();

}  // namespace accesstable
