/*
 * Turns a lock file inside the given folder into an owning object, so the lock lasts as long as
 * that object.
 */
#include "prefs/instance_lock.h"

#include <QDir>
#include <QLockFile>

#include <stdexcept>

#include "prefs/app_data.h"

namespace prefs {

InstanceLock::InstanceLock(std::unique_ptr<QLockFile> file) : m_file(std::move(file)) {}
// Defaulted here, where QLockFile is a complete type; destroying the member releases the lock.
InstanceLock::~InstanceLock() = default;

std::unique_ptr<InstanceLock> InstanceLock::tryAcquire(const QString& folder) {
    if (!makeOwnerOnlyPath(folder)) {
        throw std::runtime_error("Could not create the data folder \"" +
                                 QDir::toNativeSeparators(folder).toStdString() + "\"");
    }
    auto file = std::make_unique<QLockFile>(QDir(folder).filePath(QStringLiteral("instance.lock")));
    // Held for the program's whole run: never stale while its holder lives.
    file->setStaleLockTime(0);
    if (file->tryLock(0))
        return std::unique_ptr<InstanceLock>(new InstanceLock(std::move(file)));
    // Only this error means another holder; a permission or other failure throws, so callers can't
    // mistake it for a running copy.
    if (file->error() == QLockFile::LockFailedError)
        return nullptr;
    throw std::runtime_error("Could not create the lock file in the data folder \"" +
                             QDir::toNativeSeparators(folder).toStdString() + "\"");
}

}  // namespace prefs
