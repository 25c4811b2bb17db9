#pragma once

// The platform console: its home page of cards and the three read-only overview pages (every
// company, every company member, every activity record). Only a platform owner reads here: each
// page checks the signed-in account's platformOwners record before any other read, so a page
// reached some other way shows the access message and no data. The views
// (PlatformOwnerScreenView.qml, PlatformConsole*View.qml) create them and only lay out.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <vector>

#include <qcoro/qcorotask.h>

#include <cloud/value.h>

#include "ui/row_list_model.h"

namespace ostrel {

class DatabaseService;

namespace platform {
inline constexpr const char* kAccessDenied =
    "Access denied. Platform Owner authorization could not be verified.";
inline constexpr const char* kNotAvailable = "Not available";
inline constexpr const char* kUnnamedCompany = "Unnamed Company";
inline constexpr const char* kUnnamedUser = "Unnamed User";
// The home page is wide from this window width on.
inline constexpr int kWideWidth = 900;

// The console's own check of platformOwners/{uid}, the same as the dashboard's. False without a
// signed-in account; a failed read throws.
[[nodiscard]] QCoro::Task<bool> isSignedInPlatformOwner(std::shared_ptr<DatabaseService> service);
// A stored value as text ("" for none); never throws.
QString textOf(const cloud::Value& value);
// The users and activity pages' company label: the stored `name` unless blank.
QString companyLabel(const cloud::Map& company);
}  // namespace platform

// The console home: seven cards; a tap asks the view to open the card's page.
class PlatformOwnerScreen : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString heading READ heading CONSTANT)
    Q_PROPERTY(QString subheading READ subheading CONSTANT)
    Q_PROPERTY(QString caption READ caption CONSTANT)
    // {title, subtitle, icon, target} in display order.
    Q_PROPERTY(QVariantList cards READ cards CONSTANT)
    Q_PROPERTY(int wideWidth READ wideWidth CONSTANT)

public:
    static constexpr const char* kHeading = "OSTREL DEDIDO DORA";
    static constexpr const char* kSubheading = "Platform Owner";
    static constexpr const char* kCaption = "OSTREL BUSINESS platform administration";

    explicit PlatformOwnerScreen(QObject* parent = nullptr);

    QString heading() const { return kHeading; }
    QString subheading() const { return kSubheading; }
    QString caption() const { return kCaption; }
    QVariantList cards() const;
    int wideWidth() const { return platform::kWideWidth; }

    // The pages this console builds itself (the view pushes them); the others are asked for
    // through openRequested.
    Q_INVOKABLE static bool isOwnPage(const QString& target);
    // Columns and the width-to-height ratio of the card grid at `width`.
    Q_INVOKABLE static int columnsFor(qreal width);
    Q_INVOKABLE static qreal cardRatioFor(qreal width);
    // Emits openRequested(target) for the card at `position`; false for a position off the list.
    Q_INVOKABLE bool open(int position);

signals:
    // The name of the page to push ("PlatformOwnerCompaniesScreen", "PlatformOwnerSupportScreen",
    // ...).
    void openRequested(const QString& target);
};

// What the three overview pages share: loading, the error text and the shown cards.
class PlatformConsoleListScreen : public QObject {
    Q_OBJECT
    QML_ANONYMOUS

    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorTextChanged)
    // The shown records as the list's rows, each card built when the list shows it: {title,
    // lines: [text]}; companies add {id}. A reload changes only the rows that differ.
    Q_PROPERTY(ostrel::RowListModel* cardModel READ cardModel CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY cardsChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString errorHeading READ errorHeading CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
    Q_PROPERTY(QString totalLabel READ totalLabel CONSTANT)
    Q_PROPERTY(QString refreshTooltip READ refreshTooltip CONSTANT)
    Q_PROPERTY(QString retryLabel READ retryLabel CONSTANT)

public:
    ~PlatformConsoleListScreen() override;

    bool loading() const { return m_loading; }
    QString errorText() const { return m_errorText; }
    bool hasError() const { return !m_errorText.isEmpty(); }
    // Every shown card at once (for checks; the list builds them one by one).
    QVariantList cards() const { return m_cardModel->toList(); }
    RowListModel* cardModel() const { return m_cardModel; }
    int count() const { return m_cardModel->count(); }
    virtual QString title() const = 0;
    virtual QString errorHeading() const = 0;
    virtual QString emptyText() const = 0;
    virtual QString totalLabel() const = 0;
    QString refreshTooltip() const { return QStringLiteral("Refresh"); }
    QString retryLabel() const { return QStringLiteral("Try Again"); }

    // Steps started by the view and not finished yet.
    int runningTasks() const { return m_running; }

    // Loads again; a load already running is overtaken (the last one started decides).
    Q_INVOKABLE void refresh();

signals:
    void loadingChanged();
    void errorTextChanged();
    void cardsChanged();

protected:
    PlatformConsoleListScreen(std::shared_ptr<DatabaseService> service, QObject* parent);
    // Begins a load: loading on, error cleared; returns the load's serial.
    int beginLoad();
    // Whether the load `serial` is still the one that decides.
    bool current(int serial) const { return serial == m_loadSerial; }
    // Shows the loaded records, one key each in display order; cardAt builds a shown card.
    void finishLoad(std::vector<RowListModel::Key> keys);
    void failLoad(const QString& text);
    virtual QVariantMap cardAt(size_t row) const = 0;
    // A row's key: `id` (its position when empty) and a stamp of the stored `record`.
    static RowListModel::Key keyOf(const std::string& id, size_t position,
                                   const cloud::Map& record);
    virtual QCoro::Task<void> load() = 0;
    void startLoad();

    std::shared_ptr<DatabaseService> _databaseService;

private:
    RowListModel* m_cardModel = nullptr;
    QString m_errorText;
    bool m_loading = true;
    int m_loadSerial = 0;
    int m_running = 0;
};

class PlatformOwnerCompaniesScreen : public PlatformConsoleListScreen {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString subheading READ subheading CONSTANT)
    Q_PROPERTY(QString backTooltip READ backTooltip CONSTANT)

public:
    static constexpr const char* kError = "Could not load companies.";

    explicit PlatformOwnerCompaniesScreen(QObject* parent = nullptr);
    PlatformOwnerCompaniesScreen(std::shared_ptr<DatabaseService> service, bool startLoading,
                                 QObject* parent = nullptr);

    QString title() const override { return QStringLiteral("Companies"); }
    QString errorHeading() const override { return {}; }
    QString emptyText() const override { return QStringLiteral("No companies found."); }
    QString totalLabel() const override { return QStringLiteral("Total Companies"); }
    QString subheading() const { return QStringLiteral("Companies using OSTREL BUSINESS"); }
    QString backTooltip() const { return QStringLiteral("Back to Platform Owner"); }

    // The company documents in display order (ids beside their fields).
    const std::vector<std::pair<std::string, cloud::Map>>& companies() const { return m_companies; }

    [[nodiscard]] QCoro::Task<void> _loadCompanies();

    // The companies page's name: `name`, else `companyName`, else "Unnamed Company".
    static QString companyName(const cloud::Map& company);
    // dd/MM/yyyy of a stored timestamp in local time; "Not available" for anything else.
    static QString createdDate(const cloud::Value& createdAt);

protected:
    QCoro::Task<void> load() override { return _loadCompanies(); }
    QVariantMap cardAt(size_t row) const override;

private:
    std::vector<std::pair<std::string, cloud::Map>> m_companies;
};

class PlatformOwnerUsersScreen : public PlatformConsoleListScreen {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit PlatformOwnerUsersScreen(QObject* parent = nullptr);
    PlatformOwnerUsersScreen(std::shared_ptr<DatabaseService> service, bool startLoading,
                             QObject* parent = nullptr);

    QString title() const override { return QStringLiteral("Platform Users"); }
    QString errorHeading() const override { return QStringLiteral("Unable to load platform users."); }
    QString emptyText() const override { return QStringLiteral("No company users found."); }
    QString totalLabel() const override { return QStringLiteral("Total Platform Users: "); }

    // The member rows in display order.
    const std::vector<QVariantMap>& rows() const { return m_rows; }

    [[nodiscard]] QCoro::Task<void> _loadUsers();
    static QVariantMap memberRow(const QString& companyName, const QString& companyId,
                                 const cloud::Map& member);

protected:
    QCoro::Task<void> load() override { return _loadUsers(); }
    QVariantMap cardAt(size_t row) const override;

private:
    std::vector<QVariantMap> m_rows;
};

class PlatformOwnerActivityScreen : public PlatformConsoleListScreen {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit PlatformOwnerActivityScreen(QObject* parent = nullptr);
    PlatformOwnerActivityScreen(std::shared_ptr<DatabaseService> service, bool startLoading,
                                QObject* parent = nullptr);

    QString title() const override { return QStringLiteral("Platform Activity"); }
    QString errorHeading() const override {
        return QStringLiteral("Unable to load platform activity.");
    }
    QString emptyText() const override {
        return QStringLiteral("No platform activity records found.");
    }
    QString totalLabel() const override { return QStringLiteral("Total Activity Records: "); }

    // The activity rows in display order.
    const std::vector<cloud::Map>& rows() const { return m_rows; }

    [[nodiscard]] QCoro::Task<void> _loadActivities();
    static cloud::Map activityRow(const QString& companyName, const std::string& companyId,
                                  const std::string& activityId, const cloud::Map& record);
    static QVariantMap activityCard(const cloud::Map& row);

protected:
    QCoro::Task<void> load() override { return _loadActivities(); }
    QVariantMap cardAt(size_t row) const override { return activityCard(m_rows.at(row)); }

private:
    std::vector<cloud::Map> m_rows;
};

}  // namespace ostrel
