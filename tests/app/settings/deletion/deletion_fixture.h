#pragma once

// An owner signed in over the gates' in-memory backend, with a company whose members the tests
// choose, and a request screen on the same handles.

#include <memory>
#include <string>

#include "gate_fixture.h"
#include "models/account_documents.h"
#include "settings/account_deletion_request_screen.h"

namespace deletiontest {

using ostrel::AccountDeletionRequestScreen;

class DeletionFixture : public gatetest::GateFixture {
public:
    static constexpr const char* kPassword = "secret123";

    DeletionFixture() {
        put("users/" + uid, cloud::Map{{"companyId", uid}, {"role", "owner"}, {"name", "Ada"}});
        put("companies/" + uid + "/members/" + uid,
            cloud::Map{{"userId", uid}, {"role", "owner"}, {"status", "active"}});
    }

    std::string memberPath(const std::string& memberId) const {
        return "companies/" + uid + "/members/" + memberId;
    }
    void member(const std::string& memberId, cloud::Map fields) {
        put(memberPath(memberId), std::move(fields));
    }
    // An active admin with a name and an address.
    void admin(const std::string& memberId, const std::string& userId,
               const std::string& name = "Bola", const std::string& email = "bola@example.com") {
        member(memberId, cloud::Map{{"userId", userId}, {"name", name}, {"email", email},
                                    {"role", "admin"}, {"status", "active"}});
    }
    cloud::Map profile() { return read("users/" + uid); }

    std::unique_ptr<AccountDeletionRequestScreen> makeScreen() {
        return std::make_unique<AccountDeletionRequestScreen>(db, auth);
    }

    std::string uid = signUp("owner@example.com");
};

}  // namespace deletiontest
