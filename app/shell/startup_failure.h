#pragma once

// Why start-up ended before the root could be shown, for the page shown instead of it.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace ostrel {

class StartupFailure : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString message READ message CONSTANT)

public:
    explicit StartupFailure(QObject* parent = nullptr);

    // Set before the page is created.
    static void setMessage(QString message);
    QString message() const;
};

}  // namespace ostrel
