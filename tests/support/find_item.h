#pragma once

#include <QQuickItem>
#include <QString>

namespace testsupport {

// The first item named `objectName` under `root` in the item tree (a list's delegates are
// found there, not among the QObject children).
inline QQuickItem* findItem(QQuickItem* root, const QString& objectName) {
    if (!root)
        return nullptr;
    if (root->objectName() == objectName)
        return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = findItem(child, objectName))
            return found;
    }
    return nullptr;
}

}  // namespace testsupport
