// ostrel-admin: the service side of the embedded backend (platform owners, reset outbox).

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

#include "admin_command.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return admin::run(QCoreApplication::arguments().mid(1), out, err);
}
