#pragma once

// Records the transient messages a screen shows, in order, and lets each one through at once:
// the tests read them all, not their timing. Declare it after the list it fills.

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include "ui/transient_messages.h"

namespace testsupport {

class MessageRecorder {
public:
    explicit MessageRecorder(QStringList& shown) {
        clearShown();
        auto& messages = ostrel::TransientMessages::instance();
        m_connection = QObject::connect(
            &messages, &ostrel::TransientMessages::currentChanged, &messages, [&shown] {
                const QString text = ostrel::TransientMessages::instance().current();
                if (!text.isEmpty())
                    shown.append(text);
                QMetaObject::invokeMethod(&ostrel::TransientMessages::instance(), "dismiss",
                                          Qt::QueuedConnection);
            });
    }
    ~MessageRecorder() {
        QObject::disconnect(m_connection);
        clearShown();
    }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    // Takes down whatever message is showing, so that a test starts with none.
    static void clearShown() {
        auto& messages = ostrel::TransientMessages::instance();
        while (messages.showing())
            messages.dismiss();
    }

private:
    QMetaObject::Connection m_connection;
};

}  // namespace testsupport
