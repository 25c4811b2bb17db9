#pragma once

#include <QStringList>
#include <QTextStream>

namespace admin {

enum ExitCode { kOk = 0, kFailed = 1, kUsage = 2 };

// Runs one command line (the arguments after the program name) against the embedded
// backend's database. Needs a QCoreApplication; prints results to `out`, problems to `err`.
int run(const QStringList& args, QTextStream& out, QTextStream& err);

}  // namespace admin
