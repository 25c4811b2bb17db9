#include "prefs/app_data.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <stdexcept>

namespace prefs {
namespace {
// Company and product names of the program's version resource: the data already stored on
// users' machines lives under them, so they must never change.
constexpr auto kCompanyName = "OSTREL DEDIDO DORA";
constexpr auto kProductName = "THE VORNAK";
}  // namespace

QString applicationDataFolder() {
    const QString overridden = qEnvironmentVariable("OSTREL_DATA_DIR");
    if (!overridden.isEmpty()) {
        return QDir::cleanPath(QDir(QDir::fromNativeSeparators(overridden)).absolutePath());
    }
#ifdef Q_OS_WIN
    // The roaming folder; Qt's generic data location is the local one on Windows.
    QString base = QDir::fromNativeSeparators(qEnvironmentVariable("APPDATA"));
    if (base.isEmpty() && !QDir::homePath().isEmpty())
        base = QDir::homePath() + "/AppData/Roaming";
#else
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#endif
    if (base.isEmpty()) {
        throw std::runtime_error("Could not determine the per-user application data folder");
    }
    return QDir::cleanPath(base) + u'/' + QLatin1String(kCompanyName) + u'/' +
           QLatin1String(kProductName);
}

bool makeOwnerOnlyPath(const QString& folder) {
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    if (QFileInfo(clean).isDir())
        return true;
    const QString parent = QFileInfo(clean).absolutePath();
    if (parent != clean && !makeOwnerOnlyPath(parent))
        return false;
    // mkdir with permissions creates the folder with them (no later chmod).
    const bool made =
        QDir().mkdir(clean, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return (made || QFileInfo(clean).isDir()) && QFileInfo(clean).isDir();
}

QString ensureApplicationDataFolder() {
    const QString folder = applicationDataFolder();
    if (!makeOwnerOnlyPath(folder)) {
        throw std::runtime_error("Could not create the application data folder \"" +
                                 QDir::toNativeSeparators(folder).toStdString() + "\"");
    }
    return folder;
}

}  // namespace prefs
