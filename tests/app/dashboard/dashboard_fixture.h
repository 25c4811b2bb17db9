#pragma once

// A dashboard over a fresh embedded backend installed as the default app (the screen makes
// its own DatabaseService from it), with the transient messages and the debug console lines
// it produces recorded.

#include <QtGlobal>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>

#include <cloud/app.h>

#include "dashboard/dashboard_screen.h"
#include "models/account_documents.h"
#include "service_fixture.h"
#include "support/await.h"
#include "ui/transient_messages.h"

namespace dashboardtest {

inline constexpr const char* kCompany = "c1";

// Debug console lines, recorded while an instance lives.
class ConsoleRecorder {
public:
    ConsoleRecorder() {
        s_lines = &m_lines;
        s_warnings = &m_warnings;
        m_previous = qInstallMessageHandler(&ConsoleRecorder::handle);
    }
    ~ConsoleRecorder() {
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
        s_warnings = nullptr;
    }
    const QStringList& lines() const { return m_lines; }
    // Warnings and worse (QML errors among them).
    const QStringList& warnings() const { return m_warnings; }
    bool contains(const QString& line) const { return m_lines.contains(line); }
    // Whether `block` stands in the output as consecutive lines.
    bool containsBlock(const QStringList& block) const {
        for (qsizetype i = 0; i + block.size() <= m_lines.size(); ++i) {
            if (m_lines.mid(i, block.size()) == block)
                return true;
        }
        return false;
    }
    // The first line that starts with `prefix`, or an empty text.
    QString lineStartingWith(const QString& prefix) const {
        for (const QString& l : m_lines) {
            if (l.startsWith(prefix))
                return l;
        }
        return {};
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (s_lines)
            s_lines->append(text);
        if (s_warnings && type != QtDebugMsg && type != QtInfoMsg)
            s_warnings->append(text);
    }
    static inline QStringList* s_lines = nullptr;
    static inline QStringList* s_warnings = nullptr;
    QStringList m_lines;
    QStringList m_warnings;
    QtMessageHandler m_previous = nullptr;
};

class DashboardFixture : public testsupport::ServiceFixture {
protected:
    DashboardFixture() {
        cloud::App::initializeDefault(cloud::AppOptions{}, backend->services());
        auto& messages = ostrel::TransientMessages::instance();
        while (messages.showing())
            messages.dismiss();
        m_connection = QObject::connect(&messages, &ostrel::TransientMessages::currentChanged,
                                        [this] {
                                            const QString text =
                                                ostrel::TransientMessages::instance().current();
                                            if (!text.isEmpty())
                                                shownMessages.append(text);
                                        });
    }
    ~DashboardFixture() override {
        QObject::disconnect(m_connection);
        auto& messages = ostrel::TransientMessages::instance();
        while (messages.showing())
            messages.dismiss();
        cloud::App::resetDefault();
    }

    // A dashboard created as the invitation gate creates it; returns once its loads finished.
    std::unique_ptr<ostrel::DashboardScreen> openDashboard() {
        auto screen = std::make_unique<ostrel::DashboardScreen>();
        waitForLoads(*screen);
        return screen;
    }
    static void waitForLoads(const ostrel::DashboardScreen& screen) {
        EXPECT_TRUE(testsupport::waitUntil([&] { return !screen.isLoading(); }))
            << "the dashboard's loads did not finish";
    }

    // Signs in and writes the profile (a field given as nullopt is left out).
    std::string member(std::optional<std::string> role, std::optional<std::string> branch = {},
                       std::optional<std::string> companyId = std::string(kCompany)) {
        const std::string uid = signIn();
        cloud::Map profile;
        if (companyId)
            profile.set(ostrel::docs::profileField::kCompanyId, *companyId);
        if (role)
            profile.set(ostrel::docs::profileField::kRole, *role);
        if (branch)
            profile.set(ostrel::docs::profileField::kBranchId, *branch);
        setProfile(std::move(profile));
        return uid;
    }
    std::string companyPath(const std::string& rest = {}) const {
        return std::string("companies/") + kCompany + (rest.empty() ? "" : "/" + rest);
    }

    QStringList shownMessages;
    ConsoleRecorder console;

private:
    QMetaObject::Connection m_connection;
};

}  // namespace dashboardtest
