#pragma once

// The platform's notices on every company's home page: the newest published announcements and
// the maintenance notice while it is on. Both follow their data live, show nothing on a failing
// query and never block work. AnnouncementsPanelView.qml and MaintenanceNoticePanelView.qml
// create them.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <memory>
#include <optional>
#include <vector>

#include <cloud/firestore.h>

namespace ostrel {

class DatabaseService;

class GlobalAnnouncementsPanel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    // Up to five, each {id, title, message, publishedLine} ("" when no publication time).
    Q_PROPERTY(QVariantList announcements READ announcements NOTIFY changed)

public:
    static constexpr int kShownCount = 5;
    static constexpr const char* kHeading = "Platform Announcements";

    explicit GlobalAnnouncementsPanel(QObject* parent = nullptr);
    GlobalAnnouncementsPanel(std::shared_ptr<DatabaseService> service, QObject* parent = nullptr);
    ~GlobalAnnouncementsPanel() override;

    bool shown() const { return !m_rows.isEmpty(); }
    QVariantList announcements() const { return m_rows; }

    // What one query result shows: confirmed publication times first, newest first, then the
    // rest; the first five.
    static QVariantList _rowsOf(const std::vector<cloud::DocumentSnapshot>& docs);

signals:
    void changed();

private:
    std::shared_ptr<DatabaseService> _databaseService;
    cloud::ListenerRegistration m_listener;
    QVariantList m_rows;
};

// The notice a maintenance document shows; none when it is missing, off or without a message.
struct MaintenanceNotice {
    QString message;
    QString returnText;  // "" when no expected return time is stored
};

class MaintenanceNoticePanel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    // "Expected return: ..." or "".
    Q_PROPERTY(QString returnLine READ returnLine NOTIFY changed)

public:
    static constexpr const char* kHeading = "Platform Maintenance Notice";

    explicit MaintenanceNoticePanel(QObject* parent = nullptr);
    MaintenanceNoticePanel(std::shared_ptr<DatabaseService> service, QObject* parent = nullptr);
    ~MaintenanceNoticePanel() override;

    bool shown() const { return m_notice.has_value(); }
    QString message() const { return m_notice ? m_notice->message : QString(); }
    QString returnLine() const;

    static std::optional<MaintenanceNotice> _noticeOf(const cloud::DocumentSnapshot& doc);

signals:
    void changed();

private:
    void setNotice(std::optional<MaintenanceNotice> notice);

    std::shared_ptr<DatabaseService> _databaseService;
    cloud::ListenerRegistration m_listener;
    std::optional<MaintenanceNotice> m_notice;
};

}  // namespace ostrel
