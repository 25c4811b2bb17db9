#pragma once

// The sign-in and onboarding screens over a fresh embedded backend: the services they are
// given (messages recorded, a scripted image picker, object uploads recorded), and the
// invitation documents that the company users screen writes.

#include <QString>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <cloud/storage.h>
#include <picker/scripted_picker.h>

#include "app/services/service_fixture.h"
#include "models/account_documents.h"
#include "services/account_creation_tracker.h"
#include "ui/shell_support.h"

namespace shelltest {

// Forwards to the embedded storage and records every upload.
class RecordingStorage : public cloud::StorageBackend {
public:
    struct Upload {
        std::string path;
        qint64 size;
        std::string contentType;
    };
    explicit RecordingStorage(std::shared_ptr<cloud::StorageBackend> inner)
        : m_inner(std::move(inner)) {}
    QCoro::Task<void> putData(std::string path, QByteArray bytes,
                              std::string contentType) override {
        uploads.push_back(Upload{path, bytes.size(), contentType});
        auto putting = m_inner->putData(std::move(path), std::move(bytes), std::move(contentType));
        co_await std::move(putting);
    }
    QCoro::Task<std::string> downloadUrl(std::string path) override {
        return m_inner->downloadUrl(std::move(path));
    }
    QCoro::Task<QByteArray> getData(std::string path, qint64 maxSize) override {
        return m_inner->getData(std::move(path), maxSize);
    }
    std::vector<Upload> uploads;

private:
    std::shared_ptr<cloud::StorageBackend> m_inner;
};

class ShellScreenFixture : public testsupport::ServiceFixture {
protected:
    ShellScreenFixture()
        : storage(std::make_shared<RecordingStorage>(backend->services().storage)),
          picker(std::make_shared<picker::ScriptedImagePicker>()) {}

    ~ShellScreenFixture() override {
        // A test that failed part-way must not leave the next one waiting for a creation.
        while (ostrel::AccountCreationTracker::instance().busy())
            ostrel::AccountCreationTracker::instance().end();
    }

    ostrel::shell::Services services() {
        ostrel::shell::Services s;
        s.db = db;
        s.auth = auth;
        s.storage = cloud::Storage(storage);
        s.picker = picker;
        auto sink = messages;
        s.showMessage = [sink](const QString& text) { sink->push_back(text.toStdString()); };
        return s;
    }

    // An account that exists and is signed out, as before a sign-in; returns its uid.
    std::string existingAccount(const std::string& email) {
        const std::string uid = signIn(email);
        signOut();
        return uid;
    }

    // A pending member document and its invitation, as the company users screen writes them:
    // the member keeps the name and e-mail as typed, the invitation holds them normalised.
    // A null value in an override removes that field.
    void invite(const std::string& invitationId, const std::string& companyId,
                const std::string& memberId, const std::string& email,
                const std::string& role = "manager", cloud::Map memberOverrides = {},
                cloud::Map invitationOverrides = {}) {
        cloud::Map member{
            {"userId", ""},
            {"name", "Jane Doe "},
            {"email", " " + email + " "},
            {"role", role},
            {"status", "pending"},
            {"branchId", "b1"},
            {"branchName", " Ikeja "},
            {"createdAt", cloud::Value::serverTimestamp()},
            {"invitedBy", "owner1"},
        };
        cloud::Map invitation{
            {"companyId", companyId}, {"memberId", memberId},
            {"name", "Jane Doe"},     {"email", ostrel::docs::lower(email)},
            {"role", role},           {"status", "pending"},
            {"branchId", "b1"},       {"branchName", "Ikeja"},
            {"invitedBy", "owner1"},  {"createdAt", cloud::Value::serverTimestamp()},
        };
        apply(member, memberOverrides);
        apply(invitation, invitationOverrides);
        if (!memberOverrides.contains("-"))
            put("companies/" + companyId + "/members/" + memberId, std::move(member));
        put("invitations/" + invitationId, std::move(invitation));
    }

    std::string text(const std::string& path, const std::string& field) {
        const cloud::Value value = read(path).get(field);
        return value.isString() ? value.asString() : "<not text: " + value.debugString() + ">";
    }

    std::shared_ptr<RecordingStorage> storage;
    std::shared_ptr<picker::ScriptedImagePicker> picker;
    std::shared_ptr<std::vector<std::string>> messages =
        std::make_shared<std::vector<std::string>>();

private:
    static void apply(cloud::Map& target, const cloud::Map& overrides) {
        for (const auto& [key, value] : overrides) {
            if (value.isNull())
                target.erase(key);
            else
                target.set(key, value);
        }
    }
};

// A member override holding the key "-" leaves the member document out.
inline cloud::Map noMemberDocument() {
    return cloud::Map{{"-", true}};
}

}  // namespace shelltest
