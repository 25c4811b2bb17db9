/*
 * Lets a test work on the service and on the store beneath it side by side. Both use the same
 * backend, so the service reads what the helpers write and acts for the account they signed in.
 * The helpers wait for their task, so a step is finished before the next begins. Sign in before
 * setting a profile, because its path is built from the signed-in user's id.
 */
#pragma once

// A DatabaseService over a fresh in-memory embedded backend, with helpers to sign in, seed
// documents and read them back.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <cloud/embedded/embedded_backend.h>
#include <cloud/firestore.h>

#include "services/database/database_service.h"
#include "support/await.h"

namespace testsupport {

class ServiceFixture : public ::testing::Test {
protected:
    // Creating an account hashes its password, and the minimal cost keeps tests that do so fast.
    static cloud::embedded::EmbeddedOptions options() {
        cloud::embedded::EmbeddedOptions o;
        o.passwordHashCost = cloud::embedded::PasswordHashCost::Minimal;
        return o;
    }

    ServiceFixture()
        : backend(cloud::embedded::EmbeddedBackend::open(options())),
          db(backend->services().documents),
          auth(backend->services().auth),
          service(db, auth) {}

    // Creates an account and leaves it signed in; returns its uid.
    std::string signIn(const std::string& email = "owner@example.com") {
        // This creates an account and never signs in to an existing one.
        return await(auth.createUserWithEmailAndPassword(email, "secret123")).uid();
    }
    void signOut() { await(auth.signOut()); }

    // users/{uid} of the signed-in account.
    void setProfile(cloud::Map profile) { put("users/" + service._userId(), std::move(profile)); }

    // Writes the whole document, so fields left out of the data do not survive from an earlier
    // put.
    void put(const std::string& path, cloud::Map data) { await(db.doc(path).set(std::move(data))); }
    bool exists(const std::string& path) { return await(db.doc(path).get()).exists(); }
    cloud::Map read(const std::string& path) { return await(db.doc(path).get()).data(); }
    size_t count(const std::string& collection) { return await(db.collection(collection).get()).size(); }
    cloud::embedded::Hooks& hooks() { return backend->hooks(); }

    // Members are built in this order: the backend must come before the two handles taken from it,
    // and the service after both.
    std::shared_ptr<cloud::embedded::EmbeddedBackend> backend;
    cloud::Firestore db;
    cloud::Auth auth;
    ostrel::DatabaseService service;
};

// Expects `task` to fail with exactly `message` (any exception type).
#define EXPECT_FAILS_WITH(task, message)                                              \
    do {                                                                              \
        try {                                                                         \
            testsupport::await(task);                                                 \
            ADD_FAILURE() << "expected failure \"" << (message) << "\" from " #task;  \
        } catch (const std::exception& e__) {                                         \
            EXPECT_EQ(std::string(e__.what()), std::string(message));                 \
        }                                                                             \
    } while (0)

}  // namespace testsupport
