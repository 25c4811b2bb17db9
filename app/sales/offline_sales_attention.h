#pragma once

// The offline sales that need attention, on the sales page: pending sales the store refused
// for good (their product deleted, not enough stock, a record that cannot be converted), each
// with its reason. An owner or admin may retry one (it goes back to the pending sales and a
// replay starts) or discard it (the view asks first; an activity record says who did).
// Nothing leaves the list unless a person chooses it.

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include <cloud/value.h>
#include <qcoro/qcorotask.h>

namespace ostrel {

class DatabaseService;
class OfflineSaleService;

class OfflineSalesAttention : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // Whether the signed-in account may retry or discard (owner or admin).
    Q_PROPERTY(bool canManage READ canManage NOTIFY canManageChanged)

public:
    enum Role { OperationIdRole = Qt::UserRole + 1, TitleRole, DetailRole, ReasonRole };

    static constexpr const char* kTitle = "Offline sales that need attention";
    static constexpr const char* kRetried = "The sale will be recorded again now.";
    static constexpr const char* kDiscarded = "The offline sale was discarded.";
    static constexpr const char* kNotAllowed = "Only an owner or admin can do this.";
    static constexpr const char* kFailed = "Could not change the offline sale: ";

    explicit OfflineSalesAttention(QObject* parent = nullptr);
    ~OfflineSalesAttention() override;

    // Services of a test's own; `replay` stands in for the replay a retry starts.
    void useForTesting(std::shared_ptr<DatabaseService> database, OfflineSaleService& sales,
                       std::function<QCoro::Task<void>()> replay);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_entries.size()); }
    bool canManage() const { return m_canManage; }
    // Steps started and not yet ended (tests wait for none).
    int runningSteps() const { return m_steps; }

    Q_INVOKABLE void reload();
    Q_INVOKABLE void retry(const QString& operationId);
    Q_INVOKABLE void discard(const QString& operationId);

    [[nodiscard]] QCoro::Task<void> reloadTask();
    [[nodiscard]] QCoro::Task<void> retryTask(QString operationId);
    [[nodiscard]] QCoro::Task<void> discardTask(QString operationId);

signals:
    void countChanged();
    void canManageChanged();

private:
    [[nodiscard]] QCoro::Task<bool> allowed();
    void setEntries(std::vector<cloud::Map> entries);
    void run(QCoro::Task<void> task);

    std::shared_ptr<DatabaseService> m_database;
    OfflineSaleService* m_sales;
    std::function<QCoro::Task<void>()> m_replay;
    std::vector<cloud::Map> m_entries;
    bool m_canManage = false;
    int m_steps = 0;
};

}  // namespace ostrel
