#pragma once

// The owner's page for the company's people: the member list, inviting a user by e-mail with a
// role and a workplace, editing and deleting members, and connecting or creating the owner's
// company. Other roles see the list read-only. The view (CompanyUsersScreenView.qml) creates
// it, binds to its state and forwards presses; every rule and text is here, the store writes
// are in services/company_users_service.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <cloud/value.h>
#include <qcoro/qcorotask.h>

#include "ui/gate_support.h"
#include "ui/row_list_model.h"

namespace ostrel {

class LocalPreferences;

class CompanyUsersScreen : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // "loading", "createCompany" (owner without a company), "unavailable" or "members".
    Q_PROPERTY(QString page READ page NOTIFY stateChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool creatingCompany READ creatingCompany NOTIFY stateChanged)
    Q_PROPERTY(bool addingUser READ addingUser NOTIFY stateChanged)
    Q_PROPERTY(QString companyName READ companyName NOTIFY stateChanged)
    Q_PROPERTY(QString role READ role NOTIFY stateChanged)
    Q_PROPERTY(bool canManageUsers READ _canManageUsers NOTIFY stateChanged)
    // One row per member in load order, each built when the list shows it: {id, icon, title,
    // email, roleLine, statusLine, canManage}. A change changes only the rows that differ.
    Q_PROPERTY(ostrel::RowListModel* rowModel READ rowModel CONSTANT)
    // The workplace list of both dialogs: the company first, then the branches ({label}).
    Q_PROPERTY(QStringList workplaceLabels READ workplaceLabels NOTIFY stateChanged)
    Q_PROPERTY(bool hasBranches READ hasBranches NOTIFY stateChanged)
    // The read-only workplace box without branches.
    Q_PROPERTY(QString companyWorkplaceText READ companyWorkplaceText NOTIFY stateChanged)
    Q_PROPERTY(QStringList roleLabels READ roleLabels CONSTANT)
    // {open, serial, roleIndex, workplaceIndex}
    Q_PROPERTY(QVariantMap addDialog READ addDialog NOTIFY addDialogChanged)
    // {open, serial, name, roleIndex, workplaceIndex}
    Q_PROPERTY(QVariantMap editDialog READ editDialog NOTIFY editDialogChanged)
    // {open, title, question}
    Q_PROPERTY(QVariantMap deleteDialog READ deleteDialog NOTIFY deleteDialogChanged)
    // {open, title, email, role, status}
    Q_PROPERTY(QVariantMap detailsDialog READ detailsDialog NOTIFY detailsDialogChanged)

public:
    static constexpr const char* kTitle = "Company Users";
    static constexpr const char* kLoadFailed = "Could not load company users.";
    static constexpr const char* kNotSignedIn = "No user is currently signed in.";
    static constexpr const char* kNoBusinessName =
        "Please enter your Business Name in Business Information first.";
    static constexpr const char* kConnected =
        "Your existing company has been connected successfully.";
    static constexpr const char* kCreated = "Company created successfully.";
    static constexpr const char* kCreateFailed = "Create company error: ";
    static constexpr const char* kAddFailed = "Could not add user: ";
    static constexpr const char* kUpdated = "User updated successfully.";
    static constexpr const char* kUpdateFailed = "Could not update user: ";
    static constexpr const char* kBusinessNameKey = "businessName_";
    static constexpr const char* kCompanyWorkplace = "Company workplace";

    // The default app's handles and the shared preferences; loads at once.
    explicit CompanyUsersScreen(QObject* parent = nullptr);
    // Given handles and preferences; loads only when `startLoading` (tests drive it).
    CompanyUsersScreen(gates::Backend backend, std::shared_ptr<LocalPreferences> preferences,
                       bool startLoading, QObject* parent = nullptr);
    ~CompanyUsersScreen() override;

    // A member document as the screen holds it.
    struct Member {
        std::string id, userId, name, email, role, status, branchId, branchName;
    };
    struct Branch {
        std::string id, name;
    };
    static Member memberOf(const std::string& id, const cloud::Map& data);

    QString page() const;
    bool loading() const { return m_loading; }
    bool creatingCompany() const { return m_creatingCompany; }
    bool addingUser() const { return m_addingUser; }
    QString companyName() const { return QString::fromStdString(m_companyName); }
    QString role() const { return QString::fromStdString(m_role); }
    const std::optional<std::string>& companyId() const { return m_companyId; }
    const std::vector<Member>& members() const { return m_members; }
    const std::vector<Branch>& branches() const { return m_branches; }
    bool _canManageUsers() const;
    // Every row at once (for checks; the list builds them one by one).
    QVariantList rows() const { return m_rowModel->toList(); }
    RowListModel* rowModel() const { return m_rowModel; }
    QStringList workplaceLabels() const;
    bool hasBranches() const { return !m_branches.empty(); }
    QString companyWorkplaceText() const;
    static QStringList roleLabels();
    static QStringList roleValues();
    QVariantMap addDialog() const;
    QVariantMap editDialog() const;
    QVariantMap deleteDialog() const;
    QVariantMap detailsDialog() const;
    // Steps started by the view's actions and not finished yet.
    int runningTasks() const { return m_running; }

    // The role's icon name (lower-cased first).
    Q_INVOKABLE static QString _roleIcon(const QString& role);
    // The edit dialog's starting role: the stored role lower-cased when it is an invited role.
    static QString initialRole(const std::string& storedRole);
    // The edit dialog's starting workplace (id, name).
    std::pair<std::string, std::string> initialWorkplace(const Member& member) const;

    [[nodiscard]] QCoro::Task<void> _loadCompanyUsers();
    [[nodiscard]] QCoro::Task<void> _createCompany();
    [[nodiscard]] QCoro::Task<void> _addUser(QString workplaceId, QString workplaceName,
                                             QString email, QString name, QString role);
    [[nodiscard]] QCoro::Task<void> _saveEditedUser(QString name, QString role);
    [[nodiscard]] QCoro::Task<void> _deleteCompanyUser(Member member);

    // The view's actions. Members are named by document id.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void createCompany();
    Q_INVOKABLE void _showAddUserDialog();
    Q_INVOKABLE void closeAddUserDialog();
    // A choice of the workplace list (0: the company) for the open add or edit dialog.
    Q_INVOKABLE void chooseWorkplace(int index);
    // The add button: checks the workplace, then adds.
    Q_INVOKABLE void submitAddUser(const QString& email, const QString& name, int roleIndex);
    Q_INVOKABLE void _showUserDetails(const QString& memberId);
    Q_INVOKABLE void closeUserDetails();
    Q_INVOKABLE void _showEditUserDialog(const QString& memberId);
    Q_INVOKABLE void closeEditUserDialog();
    Q_INVOKABLE void saveEditUser(const QString& name, int roleIndex);
    Q_INVOKABLE void _confirmDeleteUser(const QString& memberId);
    Q_INVOKABLE void confirmDelete();
    Q_INVOKABLE void cancelDelete();

signals:
    void stateChanged();
    void addDialogChanged();
    void editDialogChanged();
    void deleteDialogChanged();
    void detailsDialogChanged();

private:
    QVariantMap rowOf(const Member& member) const;
    // Brings the list to the members held.
    void updateRows();
    RowListModel* m_rowModel = nullptr;
    struct Workplace {
        std::string id, name;
    };
    struct AddDialog {
        bool open = false;
        int serial = 0;
        int workplaceIndex = 0;
        Workplace workplace;
    };
    struct EditDialog {
        bool open = false;
        int serial = 0;
        Member member;
        QString role;
        int workplaceIndex = 0;
        Workplace workplace;
    };

    std::optional<cloud::User> currentUser() const;
    void showMessage(const QString& text);
    void startTask(QCoro::Task<void> task);
    const Member* findMember(const QString& memberId) const;
    Workplace workplaceAt(int index) const;
    int workplaceIndexOf(const std::string& id) const;
    [[nodiscard]] QCoro::Task<std::string> businessName(std::string uid) const;

    gates::Backend m_backend;
    std::shared_ptr<LocalPreferences> m_preferences;

    bool m_loading = true;
    bool m_creatingCompany = false;
    bool m_addingUser = false;
    std::optional<std::string> m_companyId;
    std::string m_companyName;
    std::string m_role;
    std::vector<Member> m_members;
    std::vector<Branch> m_branches;
    int m_running = 0;
    int m_serial = 0;

    AddDialog m_add;
    EditDialog m_edit;
    std::optional<Member> m_deleting;
    std::optional<Member> m_details;
};

}  // namespace ostrel
