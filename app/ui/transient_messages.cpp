/*
 * Runs the message queue: show appends a text, next puts the oldest one on screen and starts the
 * timer, and its timeout calls next again until nothing waits.
 */
#include "transient_messages.h"

namespace ostrel {

TransientMessages::TransientMessages() {
    m_timer.setSingleShot(true);
    m_timer.setInterval(kDisplayMs);
    connect(&m_timer, &QTimer::timeout, this, &TransientMessages::next);
}

TransientMessages& TransientMessages::instance() {
    static TransientMessages* messages = new TransientMessages;  // lives as long as the program
    return *messages;
}

TransientMessages* TransientMessages::create(QQmlEngine*, QJSEngine*) {
    auto* messages = &instance();
    // Otherwise the QML engine could take ownership and delete the instance that C++ callers still
    // use.
    QQmlEngine::setObjectOwnership(messages, QQmlEngine::CppOwnership);
    return messages;
}

void TransientMessages::show(const QString& text) {
    if (text.isEmpty()) return;
    m_pending.push_back(text);
    // A message sent 1500 ms after the current one appeared replaces it at once; one sent after
    // 300 ms waits for the timeout or a dismissal.
    if (m_current.isEmpty() || (m_shownFor.isValid() && m_shownFor.elapsed() >= kReplaceAfterMs)) {
        m_timer.stop();
        next();
    }
}

void TransientMessages::dismiss() {
    m_timer.stop();
    next();
}

void TransientMessages::next() {
    if (m_pending.empty()) {
        if (!m_current.isEmpty()) {
            m_current.clear();
            m_shownFor.invalidate();
            emit currentChanged();
        }
        return;
    }
    m_current = m_pending.front();
    m_pending.pop_front();
    m_shownFor.start();
    emit currentChanged();
    m_timer.start();
}

}  // namespace ostrel
