#pragma once

// The platform owner's announcements page: a live list of every announcement, newest first,
// with creation as a draft or published, editing, publishing, unpublishing and deletion.
// PlatformAnnouncementsScreenView.qml creates it and lays it out; texts and rules are here.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <string>

#include <cloud/auth.h>
#include <cloud/firestore.h>
#include <qcoro/qcorotask.h>

#include "ui/row_list_model.h"

namespace ostrel {

class DatabaseService;

class PlatformOwnerAnnouncementsScreen : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // "waiting", "error", "empty" or "list".
    Q_PROPERTY(QString listState READ listState NOTIFY listChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY listChanged)
    Q_PROPERTY(QString heading READ heading NOTIFY listChanged)
    // The announcements as the list's rows, each card built when the list shows it: {id, title,
    // message, published, statusLabel, createdLine, publishedLine, statusAction, nextStatus}.
    // A change of the stored list changes only the rows that differ.
    Q_PROPERTY(ostrel::RowListModel* cardModel READ cardModel CONSTANT)
    // {open, editing, heading, title, message, status, titleError, messageError}.
    Q_PROPERTY(QVariantMap dialog READ dialog NOTIFY dialogChanged)
    Q_PROPERTY(bool deleteConfirmationOpen READ deleteConfirmationOpen NOTIFY deleteChanged)

public:
    static constexpr const char* kSignInAgain = "Please sign in again.";
    static constexpr const char* kPublishedCreated = "Announcement published successfully.";
    static constexpr const char* kDraftCreated = "Announcement saved as a draft.";
    static constexpr const char* kCreateFailed = "Could not create announcement: ";
    static constexpr const char* kUpdated = "Announcement updated successfully.";
    static constexpr const char* kUpdateFailed = "Could not update announcement: ";
    static constexpr const char* kPublished = "Announcement published.";
    static constexpr const char* kUnpublished = "Announcement unpublished.";
    static constexpr const char* kStatusFailed = "Could not change announcement status: ";
    static constexpr const char* kDeleted = "Announcement deleted.";
    static constexpr const char* kDeleteFailed = "Could not delete announcement: ";

    explicit PlatformOwnerAnnouncementsScreen(QObject* parent = nullptr);
    PlatformOwnerAnnouncementsScreen(std::shared_ptr<DatabaseService> service,
                                     QObject* parent = nullptr);
    ~PlatformOwnerAnnouncementsScreen() override;

    bool busy() const { return m_busy; }
    QString listState() const { return m_listState; }
    QString loadError() const { return m_loadError; }
    QString heading() const;
    // Every card at once (for checks; the list builds them one by one).
    QVariantList cards() const { return m_cardModel->toList(); }
    RowListModel* cardModel() const { return m_cardModel; }
    QVariantMap dialog() const;
    bool deleteConfirmationOpen() const { return m_deleting.has_value(); }
    int runningTasks() const { return m_running; }

    // One card from a stored announcement.
    static QVariantMap _cardOf(const cloud::DocumentSnapshot& doc);

    // "New Announcement": opens the dialog in create mode.
    Q_INVOKABLE void _createAnnouncement();
    // "Edit" on the card of `id`: opens the dialog with its stored texts.
    Q_INVOKABLE void _editAnnouncement(const QString& id);
    Q_INVOKABLE void _changeStatus(const QString& id, const QString& status);
    // "Delete": asks for confirmation first.
    Q_INVOKABLE void _deleteAnnouncement(const QString& id);
    Q_INVOKABLE void confirmDelete();
    Q_INVOKABLE void cancelDelete();
    // The dialog's buttons: `status` is "draft" or "published" ("Save Draft", "Publish"), or
    // empty for "Save Changes". A failed check keeps the dialog open with its message.
    Q_INVOKABLE bool submitDialog(const QString& title, const QString& message,
                                  const QString& status = {});
    Q_INVOKABLE void cancelDialog();

signals:
    void busyChanged();
    void listChanged();
    void dialogChanged();
    void deleteChanged();

private:
    RowListModel* m_cardModel = nullptr;
    struct Dialog {
        bool open = false;
        bool editing = false;
        std::string id;
        QString title, message, status, titleError, messageError;
    };

    void _showAnnouncementDialog(QString title = {}, QString message = {},
                                 QString status = QStringLiteral("draft"), bool isEditing = false);
    void listen();
    void setBusy(bool busy);
    std::optional<cloud::User> currentUser() const;
    void startTask(QCoro::Task<void> task);
    [[nodiscard]] QCoro::Task<void> _writeNew(QString title, QString message, std::string status);
    [[nodiscard]] QCoro::Task<void> _writeEdit(std::string id, QString title, QString message);
    [[nodiscard]] QCoro::Task<void> _writeStatus(std::string id, std::string status);
    [[nodiscard]] QCoro::Task<void> _writeDelete(std::string id);

    std::shared_ptr<DatabaseService> _databaseService;
    cloud::ListenerRegistration m_listener;
    std::vector<cloud::DocumentSnapshot> m_docs;
    QString m_listState = QStringLiteral("waiting");
    QString m_loadError;
    bool m_busy = false;
    int m_running = 0;
    Dialog m_dialog;
    std::optional<std::string> m_deleting;
};

}  // namespace ostrel
