#pragma once

// Views lie in their feature's folder of the app module; tests name them by file name only.

#include <QDir>
#include <QDirIterator>
#include <QString>

namespace testsupport {

// The resource address of one of the module's views, found by its file name in whichever
// feature folder holds it; the bare name's address when no folder does (the load then fails
// with the missing file named).
inline QString appViewUrl(const QString& viewFile) {
    QDirIterator it(QStringLiteral(":/Ostrel/App"), {viewFile}, QDir::Files,
                    QDirIterator::Subdirectories);
    if (it.hasNext())
        return QStringLiteral("qrc") + it.next();
    return QStringLiteral("qrc:/Ostrel/App/") + viewFile;
}

}  // namespace testsupport
