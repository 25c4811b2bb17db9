#pragma once

// The company's branches, live from the store: the owner creates, edits and deletes them, and
// every role opens a branch's overview of its members and customers. The view
// (BranchesScreenView.qml) creates it, binds to its state and forwards presses; every rule and
// text is here.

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

#include <qcoro/qcorotask.h>

#include <cloud/auth.h>
#include <cloud/firestore.h>
#include <cloud/value.h>

#include "ui/row_list_model.h"

namespace ostrel {

class DatabaseService;

class BranchesScreen : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool loading READ loading NOTIFY companyChanged)
    Q_PROPERTY(bool hasCompany READ hasCompany NOTIFY companyChanged)
    Q_PROPERTY(QString role READ role NOTIFY companyChanged)
    Q_PROPERTY(bool canManageBranches READ _canManageBranches NOTIFY companyChanged)
    // Which page shows: "loading", "noCompany" or "list".
    Q_PROPERTY(QString page READ page NOTIFY companyChanged)
    // The stream's state: "waiting", "error", "empty" or "list".
    Q_PROPERTY(QString listState READ listState NOTIFY branchesChanged)
    Q_PROPERTY(QString listError READ listError NOTIFY branchesChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY companyChanged)
    Q_PROPERTY(QString heading READ heading NOTIFY branchesChanged)
    // One row per branch in query order, each card built when the list shows it: {id, name,
    // status, active, infoRows: [{icon, text}], hint, canManage}. A reload changes only the
    // rows that differ.
    Q_PROPERTY(ostrel::RowListModel* cardModel READ cardModel CONSTANT)
    // The create/edit dialog: {open, title, saveLabel, name, address, phone, email, statusIndex,
    // statusLabels, saving, serial}.
    Q_PROPERTY(QVariantMap branchDialog READ branchDialog NOTIFY branchDialogChanged)
    // The delete confirmation: {open, title, question}.
    Q_PROPERTY(QVariantMap deleteDialog READ deleteDialog NOTIFY deleteDialogChanged)
    // The overview: {open, name, heading, counts: [{icon, label, count}], sections: [{title,
    // emptyText, lines: [{icon, title, subtitle}]}]}.
    Q_PROPERTY(QVariantMap overview READ overview NOTIFY overviewChanged)

public:
    static constexpr const char* kTitle = "Branches";
    static constexpr const char* kNoCompany = "Company information could not be loaded.";
    static constexpr const char* kProfileMissing = "User profile not found.";
    static constexpr const char* kCompanyMissing = "Company information was not found.";
    static constexpr const char* kLoadFailed = "Unable to load branch information: ";
    static constexpr const char* kListFailed = "Unable to load branches.";
    static constexpr const char* kNameRequired = "Please enter a branch name.";
    static constexpr const char* kNoSaveScope = "Your company information could not be found.";
    static constexpr const char* kSaveFailed = "Unable to save branch: ";
    static constexpr const char* kCreated = "Branch created successfully.";
    static constexpr const char* kUpdated = "Branch updated successfully.";
    static constexpr const char* kDeleted = "Branch deleted successfully.";
    static constexpr const char* kDeleteFailed = "Unable to delete branch: ";
    static constexpr const char* kOverviewFailed = "Unable to load branch overview: ";
    static constexpr const char* kUnnamedCustomer = "Unnamed Customer";

    // Uses the default app's handles and starts loading at once.
    explicit BranchesScreen(QObject* parent = nullptr);
    // Over a given data service; loads only when `startLoading` (tests drive it).
    BranchesScreen(std::shared_ptr<DatabaseService> service, bool startLoading,
                   QObject* parent = nullptr);
    ~BranchesScreen() override;

    bool loading() const { return m_loading; }
    bool hasCompany() const { return m_companyId.has_value(); }
    QString role() const { return QString::fromStdString(m_role); }
    bool _canManageBranches() const;
    QString page() const;
    QString listState() const;
    QString listError() const { return m_listError; }
    QString emptyText() const;
    QString heading() const;
    // Every card at once (for checks; the list builds them one by one).
    QVariantList cards() const { return m_cardModel->toList(); }
    RowListModel* cardModel() const { return m_cardModel; }
    QVariantMap branchDialog() const;
    QVariantMap deleteDialog() const;
    QVariantMap overview() const;

    const std::optional<std::string>& companyId() const { return m_companyId; }
    // Steps started by the view's actions and not finished yet.
    int runningTasks() const { return m_running; }

    // companies/{companyId}/branches; requires a known company id.
    cloud::CollectionReference _branchesReference() const;

    // The pieces of the page and the overview.
    static QVariantMap _buildBranchCard(const std::string& branchId, const cloud::Map& branch,
                                        bool canManage);
    static QVariantMap _buildInformationRow(const QString& icon, const QString& text);
    static QVariantMap _buildBranchSummaryCard(const QString& icon, const QString& label,
                                               const QString& countText);
    // The status shown and stored: lower-cased, "active" when absent.
    static std::string statusOf(const cloud::Map& branch);
    // The dialog's status choice for a stored status ("inactive" in any case gives 1; anything
    // else starts at "Active").
    static int statusIndexOf(const cloud::Map& branch);
    static QStringList statusLabels();
    static QStringList statusValues();

    [[nodiscard]] QCoro::Task<void> _loadCompanyInformation();

    // The view's actions; branches are named by document id.
    // Empty id: create; otherwise edit that branch. Owners only.
    Q_INVOKABLE void _showBranchDialog(const QString& branchId = QString());
    // "Create Branch" / "Save Changes". A blank name keeps the dialog open.
    Q_INVOKABLE void saveBranchDialog(const QString& name, const QString& address,
                                      const QString& phone, const QString& email, int statusIndex);
    Q_INVOKABLE void closeBranchDialog();
    // Opens the confirmation. Owners only.
    Q_INVOKABLE void _deleteBranch(const QString& branchId);
    Q_INVOKABLE void confirmDelete();
    Q_INVOKABLE void cancelDelete();
    Q_INVOKABLE void _showBranchOverview(const QString& branchId);
    Q_INVOKABLE void closeOverview();

signals:
    void companyChanged();
    void branchesChanged();
    void branchDialogChanged();
    void deleteDialogChanged();
    void overviewChanged();

private:
    void makeCardModel();
    RowListModel* m_cardModel = nullptr;
    struct Branch {
        std::string id;
        cloud::Map data;
    };
    struct BranchDialog {
        bool open = false;
        bool editing = false;
        bool saving = false;
        int serial = 0;
        std::string branchId;
        QString name, address, phone, email;
        int statusIndex = 0;
    };
    struct Deleting {
        std::string id;
        QString name;
    };
    struct OverviewLine {
        QString icon, title, subtitle;
    };
    struct Overview {
        bool open = false;
        QString name;
        std::vector<OverviewLine> managers, admins, staff, customers;
    };

    std::optional<cloud::User> currentUser() const;
    void showMessage(const QString& text);
    void subscribe();
    void setBranches(std::vector<Branch> branches);
    const Branch* findBranch(const QString& branchId) const;
    void startTask(QCoro::Task<void> task);

    [[nodiscard]] QCoro::Task<void> _saveBranch(int serial, std::string branchId, QString name,
                                                QString address, QString phone, QString email,
                                                std::string status);
    [[nodiscard]] QCoro::Task<void> _removeBranch(std::string branchId);
    [[nodiscard]] QCoro::Task<void> _loadOverview(std::string branchId, QString name);

    // Shared with the running steps, which keep it alive after the screen has gone.
    std::shared_ptr<DatabaseService> _databaseService;

    bool m_loading = true;
    std::optional<std::string> m_companyId;
    std::string m_role;
    int m_running = 0;

    cloud::ListenerRegistration m_subscription;
    bool m_firstSnapshot = false;
    QString m_listError;
    std::vector<Branch> m_branches;
    bool m_cardsManageable = false;  // the cards' actions, as of the last list set

    BranchDialog m_dialog;
    int m_dialogSerial = 0;
    std::optional<Deleting> m_deleting;
    Overview m_overview;
};

}  // namespace ostrel
