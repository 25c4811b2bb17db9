#pragma once

// Typing into a view's text field as a user does: a click into it, then one key at a time.

#include <QPointF>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QTest>

#include <functional>
#include <string>

#include "support/await.h"

namespace testsupport {

// Clicks `field` (unless it has the keyboard already) and types `text` a key at a time after
// what it holds; after each key `between(keysTyped)` runs (a reload, say). Returns what went
// wrong, or an empty string when every key landed in the field and the field kept the keyboard
// throughout.
inline std::string typeKeepingFocus(QQuickWindow& window, QQuickItem* field, const QString& text,
                                    const std::function<void(int)>& between = {}) {
    if (!field)
        return "no field";
    if (!field->hasActiveFocus()) {
        const QPointF centre =
            field->mapToScene(QPointF(field->width() / 2, field->height() / 2));
        QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
        if (!waitUntil([&] { return field->hasActiveFocus(); }))
            return "a click did not focus the field";
    }
    const QString before = field->property("text").toString();
    for (int i = 0; i < text.size(); ++i) {
        QTest::keyClick(&window, text.at(i).toLatin1());
        drainEvents();
        if (between) {
            between(i + 1);
            drainEvents();
        }
        const std::string after = " after " + std::to_string(i + 1) + " keys";
        if (!field->hasActiveFocus())
            return "the field lost the keyboard" + after;
        if (field->property("text").toString() != before + text.left(i + 1))
            return "the field reads \"" + field->property("text").toString().toStdString() +
                   "\"" + after;
    }
    return {};
}

}  // namespace testsupport
