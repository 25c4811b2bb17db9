#pragma once

// The gates over a fresh in-memory embedded backend that is also the default app (the gates'
// views take the default app's handles), with helpers to seed documents, read them back and
// collect the diagnostics and transient messages the gates produce.

#include <QMetaObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <cloud/app.h>
#include <cloud/embedded/embedded_backend.h>

#include "services/account_creation_tracker.h"
#include "support/await.h"
#include "ui/gate_support.h"
#include "ui/transient_messages.h"

namespace gatetest {

namespace gates = ostrel::gates;

// Collects every debug line while it lives (the gates' diagnostics).
class DiagnosticCapture {
public:
    DiagnosticCapture();
    ~DiagnosticCapture();
    DiagnosticCapture(const DiagnosticCapture&) = delete;
    DiagnosticCapture& operator=(const DiagnosticCapture&) = delete;

    const QStringList& lines() const { return m_lines; }
    bool contains(const QString& line) const { return m_lines.contains(line); }
    void clear() { m_lines.clear(); }

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& text);
    QStringList m_lines;
    QtMessageHandler m_previous;
};

// Collects every transient message as it comes up, and clears it at once so the next one shows.
class MessageCapture {
public:
    MessageCapture();
    ~MessageCapture();
    const QStringList& messages() const { return m_messages; }

private:
    QStringList m_messages;
    QMetaObject::Connection m_connection;
};

// Public members: the table-driven tests reach them from free functions.
class GateFixture : public ::testing::Test {
public:
    GateFixture();
    ~GateFixture() override;

    // Creates an account and leaves it signed in; returns its uid.
    std::string signUp(const std::string& email = "person@example.com");
    gates::Backend handles() const { return gates::Backend{db, auth}; }

    void put(const std::string& path, cloud::Map data);
    bool exists(const std::string& path);
    cloud::Map read(const std::string& path);
    size_t count(const std::string& collection);
    cloud::embedded::Hooks& hooks() { return backend->hooks(); }

    std::shared_ptr<cloud::embedded::EmbeddedBackend> backend;
    cloud::Firestore db;
    cloud::Auth auth;
    DiagnosticCapture diagnostics;
    MessageCapture messages;
};

}  // namespace gatetest
