#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;

namespace prefs {
class InstanceLock;
}

// One window per OS user and data folder. The first copy holds the folder's instance lock and
// listens on a local socket named after the folder; a second copy finds the lock taken, asks
// the first through that socket to bring its window to the front, and exits.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    // The exit code of a second copy.
    static constexpr int kAlreadyRunningExitCode = 3;
    static constexpr const char* kAlreadyRunning =
        "THE VORNAK is already running for this user and data folder.";

    // The first copy on `folder`: the lock taken and the socket listening, or null when another
    // running copy holds the lock. Throws std::runtime_error when the lock cannot be made. A
    // socket left by a copy that died is replaced: its lock was free.
    static std::unique_ptr<SingleInstance> tryStart(const QString& folder);

    // A second copy: asks the copy running on `folder` to raise its window, waiting at most
    // `timeoutMs` for its answer. True when it answered.
    static bool askToRaise(const QString& folder, int timeoutMs = 3000);

    // The socket's name for `folder`: a path inside the owner-only folder where it fits, else a
    // name derived from the folder in the system's socket location.
    static QString socketName(const QString& folder);

    ~SingleInstance() override;

    // Called on each raise request of a second copy.
    void setRaiseHandler(std::function<void()> handler) { m_raise = std::move(handler); }
    // False when the socket could not be opened (the lock still holds; a second copy then only
    // says that the program runs).
    bool listening() const;

private:
    SingleInstance(std::unique_ptr<prefs::InstanceLock> lock, const QString& folder);
    void answer();

    std::unique_ptr<prefs::InstanceLock> m_lock;
    QLocalServer* m_server = nullptr;
    std::function<void()> m_raise;
};
