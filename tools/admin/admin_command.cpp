/*
 * Turns a command line into one action on the embedded backend's database and an exit code. run()
 * parses the arguments and answers help or a usage mistake before it looks at a file. It then
 * checks the path, opens the backend and hands a coroutine to runOnEventLoop(), which returns the
 * coroutine's code. Exceptions from opening or from the coroutine end as an error line and
 * kFailed.
 */
#include "admin_command.h"

#include <QDateTime>
#include <QEventLoop>
#include <QFileInfo>

#include <async/async.h>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include "cloud/embedded/embedded_backend.h"

namespace admin {

namespace {

using cloud::embedded::EmbeddedBackend;

constexpr const char* kUsageText =
    "Usage: ostrel-admin [--db PATH] platform-owner (--uid UID | --email EMAIL)\n"
    "       ostrel-admin [--db PATH] reset-outbox\n"
    "\n"
    "  platform-owner  mark an account as platform owner (platformOwners/{uid}, role "
    "\"platform_owner\")\n"
    "  reset-outbox    list the password-reset requests waiting to be sent\n"
    "  --db PATH       the embedded backend's database file (default: the per-user one)\n";

enum class Command { PlatformOwner, ResetOutbox, Help };

// Holds option values as typed, blanks included; an empty optional means the option was not given.
// Once parse() succeeds, platform-owner has exactly one of `uid` and `email`, and reset-outbox has
// neither.
struct Request {
    Command command = Command::Help;
    std::optional<QString> db;
    std::optional<QString> uid;
    std::optional<QString> email;
};

struct UsageError {
    QString text;
};

// Goes through the arguments once and stops at the first mistake. Options may stand before or
// after the command, so the checks that combine the two wait until the loop is done.
std::variant<Request, UsageError> parse(const QStringList& args) {
    Request r;
    std::optional<Command> command;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // Help wins over whatever is still missing: `platform-owner --help` shows the usage. A
        // mistake further left is reported first.
        if (arg == "-h" || arg == "--help")
            return Request{};
        if (arg.startsWith('-')) {
            QString name = arg;
            std::optional<QString> value;
            // Splits at the first `=`, so `--db=a=b` gives the value `a=b`.
            if (const auto eq = arg.indexOf('='); eq > 0) {
                name = arg.left(eq);
                value = arg.mid(eq + 1);
            }
            // Points at the field of `r` to fill, so the checks below serve all three options.
            std::optional<QString>* slot = name == "--db"      ? &r.db
                                           : name == "--uid"   ? &r.uid
                                           : name == "--email" ? &r.email
                                                               : nullptr;
            if (!slot)
                return UsageError{"unknown option " + name};
            if (!value) {
                // A following argument that starts with `--` counts as the next option, not as a
                // value. The `=` form can still carry such a value.
                if (i + 1 >= args.size() || args[i + 1].startsWith("--"))
                    return UsageError{name + " needs a value"};
                // Steps over the value so that the loop does not take it for a command.
                value = args[++i];
            }
            if (value->trimmed().isEmpty())
                return UsageError{name + " needs a non-empty value"};
            if (*slot)
                return UsageError{name + " is given twice"};
            *slot = *value;
            continue;
        }
        if (command)
            return UsageError{"unexpected argument \"" + arg + "\""};
        if (arg == "platform-owner") {
            command = Command::PlatformOwner;
        } else if (arg == "reset-outbox") {
            command = Command::ResetOutbox;
        } else {
            return UsageError{"unknown command \"" + arg + "\""};
        }
    }
    if (!command)
        return UsageError{"no command given"};
    r.command = *command;
    // The two flags are equal when both options are given and also when neither is, so one
    // comparison rejects both.
    if (r.command == Command::PlatformOwner && r.uid.has_value() == r.email.has_value())
        return UsageError{"platform-owner needs exactly one of --uid and --email"};
    if (r.command == Command::ResetOutbox && (r.uid || r.email))
        return UsageError{"reset-outbox takes no --uid or --email"};
    return r;
}

// Lives on the stack of runOnEventLoop() and is shared with drive() by pointer, so that function
// must not return before `done` is set. `code` starts as kFailed, which is what remains after an
// exception.
struct RunState {
    QEventLoop loop;
    bool done = false;
    int code = kFailed;
    QString failure;
};

// Takes `body` by value so that the callable and its captures stay in the coroutine's frame while
// the task is suspended.
QCoro::Task<> drive(std::function<QCoro::Task<int>()> body, RunState* st) {
    try {
        st->code = co_await body();
    } catch (const cloud::Exception& e) {
        st->failure = QString::fromStdString(e.message());
    } catch (const std::exception& e) {
        st->failure = QString::fromUtf8(e.what());
    }
    // Quitting a loop that is not yet running has no effect. The flag tells runOnEventLoop() not
    // to enter the loop when the body finished at once; without it exec() would wait for a quit
    // that had already passed.
    st->done = true;
    st->loop.quit();
}

// Runs `body` on the event loop until it finishes. QCoro::waitFor would never return when
// the task throws; here an exception becomes exit code 1 with its message.
int runOnEventLoop(std::function<QCoro::Task<int>()> body, QTextStream& err) {
    RunState st;
    auto task = drive(std::move(body), &st);
    if (!st.done)
        st.loop.exec();
    // Filled from an exception alone. A command that wrote its own error and returned kFailed
    // leaves it empty, so no second message follows.
    if (!st.failure.isEmpty())
        err << "ostrel-admin: " << st.failure << "\n";
    return st.code;
}

QCoro::Task<int> markPlatformOwner(std::shared_ptr<EmbeddedBackend> backend, Request request,
                                   QTextStream* out, QTextStream* err) {
    co_await async::nextTick();
    std::string uid;
    // parse() made sure that one of the two is set, so the other branch can read `uid` without a
    // check.
    if (request.email) {
        const std::string email = request.email->trimmed().toStdString();
        uid = backend->uidForEmail(email);
        if (uid.empty()) {
            *err << "ostrel-admin: there is no account with the email address "
                 << QString::fromStdString(email) << "\n";
            co_return kFailed;
        }
    } else {
        // Trimmed here because parse() keeps the blanks. A uid the backend refuses, such as `a/b`,
        // ends in drive() as an exception.
        uid = request.uid->trimmed().toStdString();
    }
    backend->markPlatformOwner(uid);
    // The store reports the change to its listeners on the event loop: let that run.
    co_await async::nextTick();
    *out << "platformOwners/" << QString::fromStdString(uid)
         << " now has role \"platform_owner\".\n";
    co_return kOk;
}

QCoro::Task<int> listResetOutbox(std::shared_ptr<EmbeddedBackend> backend, QTextStream* out) {
    co_await async::nextTick();
    *out << "id\trequested\temail\tuid\n";
    // With no requests waiting, the heading is the whole output and the result is still kOk.
    for (const auto& r : backend->passwordResetOutbox()) {
        *out << r.id << '\t'
             << QDateTime::fromMSecsSinceEpoch(r.requestedAtMs, Qt::UTC).toString(Qt::ISODateWithMs)
             << '\t' << QString::fromStdString(r.email) << '\t' << QString::fromStdString(r.uid)
             << '\n';
    }
    co_return kOk;
}

}  // namespace

int run(const QStringList& args, QTextStream& out, QTextStream& err) {
    const auto parsed = parse(args);
    if (const auto* usage = std::get_if<UsageError>(&parsed)) {
        err << "ostrel-admin: " << usage->text << "\n\n" << kUsageText;
        return kUsage;
    }
    const Request request = std::get<Request>(parsed);
    // Answered before the path check, so help works without a database.
    if (request.command == Command::Help) {
        out << kUsageText;
        return kOk;
    }
    // An absent file is a mistake in the path, not a wish for a new empty backend.
    const std::string path =
        request.db ? request.db->toStdString() : cloud::embedded::defaultDatabasePath();
    if (!QFileInfo(QString::fromStdString(path)).isFile()) {
        err << "ostrel-admin: there is no embedded backend database at "
            << QString::fromStdString(path) << "\n";
        return kFailed;
    }
    std::shared_ptr<EmbeddedBackend> backend;
    // Opening happens outside the coroutine, where drive() cannot catch, so its exceptions are
    // handled here.
    try {
        cloud::embedded::EmbeddedOptions options;
        options.databasePath = path;
        backend = EmbeddedBackend::open(std::move(options));
    } catch (const std::exception& e) {
        err << "ostrel-admin: " << e.what() << "\n";
        return kFailed;
    }
    // The lambdas copy `backend` and `request` but refer to the streams. That holds because
    // runOnEventLoop() returns after the coroutine has finished, while the caller's streams still
    // exist.
    if (request.command == Command::PlatformOwner)
        return runOnEventLoop(
            [=, &out, &err] { return markPlatformOwner(backend, request, &out, &err); }, err);
    return runOnEventLoop([=, &out] { return listResetOutbox(backend, &out); }, err);
}

}  // namespace admin
