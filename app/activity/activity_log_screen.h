#pragma once

// The company's activity log: the records the data service lets this role read, newest
// first, a search over their texts and, on a deleted customer's record, the owner's restore.
// Stored records come from several writers, so every field is read as text and a record of
// unexpected shape still shows what it has. The view (ActivityLogScreenView.qml) creates it,
// binds to its state and forwards presses.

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

#include <cloud/value.h>

#include "ui/row_list_model.h"

namespace ostrel {

class DatabaseService;

class ActivityLogScreen : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // The search field as typed; `searchText` is its trimmed, lower-cased copy.
    Q_PROPERTY(QString searchField READ searchField WRITE setSearchField NOTIFY searchChanged)
    Q_PROPERTY(QString searchText READ searchText NOTIFY searchChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // The shown records as the list's rows, each card built when the list shows it: {action,
    // label, icon, date, rows: [{label, value, icon}], canRestore}. A search or a reload
    // changes only the rows that differ.
    Q_PROPERTY(ostrel::RowListModel* cardModel READ cardModel CONSTANT)
    // The text under the history icon when no record is shown.
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY cardsChanged)
    // A restore is being stored (the restore buttons wait for it).
    Q_PROPERTY(bool restoring READ restoring NOTIFY restoringChanged)
    // The restore question: {open, title, text, cancelLabel, confirmLabel}.
    Q_PROPERTY(QVariantMap restoreDialog READ restoreDialog NOTIFY restoreDialogChanged)

    Q_PROPERTY(QString heading READ heading CONSTANT)
    Q_PROPERTY(QString subheading READ subheading CONSTANT)
    Q_PROPERTY(QString refreshTooltip READ refreshTooltip CONSTANT)
    Q_PROPERTY(QString searchHint READ searchHint CONSTANT)
    Q_PROPERTY(QString restoreLabel READ restoreLabel CONSTANT)

public:
    static constexpr const char* kHeading = "Activity Log";
    static constexpr const char* kSubheading = "View important actions performed in the business.";
    static constexpr const char* kRefreshTooltip = "Refresh Activity Log";
    static constexpr const char* kSearchHint = "Search customer, person, action, reason...";
    static constexpr const char* kNoMatch = "No matching activity found.";
    static constexpr const char* kNoActivity = "No activity recorded yet.";
    static constexpr const char* kRestoreLabel = "Restore Customer";
    static constexpr const char* kRestoreTitle = "Restore Customer?";
    static constexpr const char* kCancel = "Cancel";
    static constexpr const char* kRestore = "Restore";
    static constexpr const char* kRestored = "Customer restored successfully.";
    static constexpr const char* kRestoreFailed = "Failed to restore customer: ";
    static constexpr const char* kDateNotAvailable = "Date not available";

    // Uses the default app's handles and starts loading at once.
    explicit ActivityLogScreen(QObject* parent = nullptr);
    // Over a given data service; loads only when `startLoading` (tests drive it).
    ActivityLogScreen(std::shared_ptr<DatabaseService> service, bool startLoading,
                      QObject* parent = nullptr);
    ~ActivityLogScreen() override;

    QString searchField() const { return m_searchField; }
    void setSearchField(const QString& text);
    QString searchText() const { return m_searchText; }
    bool loading() const { return m_loading; }
    // Every shown card at once (for checks; the list builds them one by one).
    QVariantList cards() const { return m_cardModel->toList(); }
    RowListModel* cardModel() const { return m_cardModel; }
    QString emptyText() const;
    bool restoring() const { return m_restoring > 0; }
    QVariantMap restoreDialog() const;

    QString heading() const { return kHeading; }
    QString subheading() const { return kSubheading; }
    QString refreshTooltip() const { return kRefreshTooltip; }
    QString searchHint() const { return kSearchHint; }
    QString restoreLabel() const { return kRestoreLabel; }

    const std::vector<cloud::Map>& records() const { return m_records; }
    // Asynchronous steps started by the view's actions and not finished yet.
    int runningTasks() const { return m_running; }

    // Loads the records; reports its own failures and touches state only while the screen
    // lives. Of overlapping loads the one started last decides what is shown.
    [[nodiscard]] QCoro::Task<void> _loadLogs();
    // Restores the customer and reloads; reports its own failures.
    [[nodiscard]] QCoro::Task<void> _restoreCustomer(std::string entityId);

    std::vector<cloud::Map> _filteredLogs() const;
    static QVariantMap _buildLogCard(const cloud::Map& record);
    // Nothing when `value` is blank after trimming.
    static std::optional<QVariantMap> _detailRow(const QString& label, const QString& value,
                                                 const QString& icon);
    // `timestamp` null when the record has none.
    static QString _formatDate(const cloud::Value& timestamp);
    // `action` null when the record has none.
    static QString _displayAction(const cloud::Value& action);
    // A stored value as text ("" for none); never throws.
    static QString textOf(const cloud::Value& value);

    // The view's actions (positions in the shown list, resolved at once).
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void clearSearch();
    Q_INVOKABLE void requestRestore(int position);
    Q_INVOKABLE void confirmRestore();
    Q_INVOKABLE void cancelRestore();

signals:
    void searchChanged();
    void loadingChanged();
    void cardsChanged();
    void restoringChanged();
    void restoreDialogChanged();

private:
    struct PendingRestore {
        std::string entityId;
        QString entityName;
    };

    void makeCardModel();
    void setLoading(bool loading);
    void setRecords(std::vector<cloud::Map> records);
    void rebuildCards();
    // Whether the record at `index` passes the search.
    bool shown(size_t index) const;
    void showMessage(const QString& text);
    void startTask(QCoro::Task<void> task);

    // Shared with the running steps, which keep it alive after the screen has gone.
    std::shared_ptr<DatabaseService> _databaseService;

    std::vector<cloud::Map> m_records;
    std::vector<QString> m_haystacks;  // the searched fields of each record, lower-cased, in one
    std::vector<RowListModel::Key> m_keys;  // each record's id and a stamp of what its card shows
    std::vector<size_t> m_shown;            // indexes of the shown records
    RowListModel* m_cardModel = nullptr;
    QString m_searchField;
    QString m_searchText;
    bool m_loading = true;
    int m_loadSerial = 0;
    int m_restoring = 0;
    int m_running = 0;
    std::optional<PendingRestore> m_pendingRestore;
};

}  // namespace ostrel
