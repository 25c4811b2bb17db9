#pragma once

// The app-wide queue of transient messages, shown one at a time at the bottom of the window
// for 4 seconds. Screens call TransientMessages::instance().show(text); the root's
// TransientMessageHost shows them. A message that has been on screen for a second gives way at
// once to a new one (a stale "... is required." must not hide the "... successfully." that
// follows); messages sent together still take their turns.

#include <QElapsedTimer>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QTimer>

#include <deque>

namespace ostrel {

class TransientMessages : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString current READ current NOTIFY currentChanged)
    Q_PROPERTY(bool showing READ showing NOTIFY currentChanged)

public:
    static constexpr int kDisplayMs = 4000;
    static constexpr int kReplaceAfterMs = 1000;

    static TransientMessages& instance();
    static TransientMessages* create(QQmlEngine*, QJSEngine*);

    // Queues `text`; it shows when the messages before it have had their time.
    Q_INVOKABLE void show(const QString& text);
    // Ends the message on screen early (its close action).
    Q_INVOKABLE void dismiss();

    QString current() const { return m_current; }
    bool showing() const { return !m_current.isEmpty(); }
    size_t pendingCount() const { return m_pending.size(); }

signals:
    void currentChanged();

private:
    TransientMessages();
    void next();

    std::deque<QString> m_pending;
    QString m_current;
    QTimer m_timer;
    QElapsedTimer m_shownFor;
};

}  // namespace ostrel
