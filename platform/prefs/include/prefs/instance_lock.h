#pragma once

#include <QString>

#include <memory>

#include "prefs/prefs_export.h"

class QLockFile;

namespace prefs {

// Held while one copy of the program runs on a data folder: a second copy on the same folder
// (the same OS user, or the same OSTREL_DATA_DIR) cannot take it. A lock left by a copy that
// died is taken over.
class OSTREL_PREFS_EXPORT InstanceLock {
public:
    // The lock of `folder` ("instance.lock" in it), or null when another running copy holds
    // it. Throws std::runtime_error when the lock file cannot be made at all.
    static std::unique_ptr<InstanceLock> tryAcquire(const QString& folder);

    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

private:
    explicit InstanceLock(std::unique_ptr<QLockFile> file);
    std::unique_ptr<QLockFile> m_file;
};

}  // namespace prefs
