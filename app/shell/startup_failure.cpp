/*
 * Keeps the text in one function-local static, so the static setMessage can store it before any
 * StartupFailure object exists.
 */
#include "startup_failure.h"

namespace ostrel {

namespace {
QString& storedMessage() {
    static QString message;
    return message;
}
}  // namespace

StartupFailure::StartupFailure(QObject* parent) : QObject(parent) {}

void StartupFailure::setMessage(QString message) {
    storedMessage() = std::move(message);
}

QString StartupFailure::message() const {
    return storedMessage();
}

}  // namespace ostrel
