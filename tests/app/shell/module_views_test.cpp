// Every view of the app module, as the program's resources hold it: each compiles with every
// type it names resolved and without a warning, and every address of a view written in a view names a file that exists.
// Views live in feature folders and open one another by type name or by address, so a moved or
// misspelt file shows up here rather than as a blank page at run time.

#include <QtQml/qqmlextensionplugin.h>
#include <QDirIterator>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include "platform/engine/fixture/message_capture.h"

Q_IMPORT_QML_PLUGIN(Ostrel_AppPlugin)

namespace {

QStringList moduleViews() {
    QStringList files;
    QDirIterator it(QStringLiteral(":/Ostrel/App"), {QStringLiteral("*.qml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

TEST(ModuleViewsTest, EveryViewCompilesWithItsTypesResolved) {
    static const bool styled = [] {
        QQuickStyle::setStyle("Material");
        return true;
    }();
    (void)styled;
    const QStringList files = moduleViews();
    // The module has some two hundred views; a handful means the resources were not found.
    ASSERT_GT(files.size(), 150);
    MessageCapture messages;
    QQmlEngine engine;
    // The module's qmldir lies at qrc:/Ostrel/App/, which Qt 6.4 does not search by default.
    engine.addImportPath(QStringLiteral("qrc:/"));
    for (const QString& file : files) {
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc") + file));
        EXPECT_TRUE(component.isReady())
            << file.toStdString() << ": " << component.errorString().toStdString();
    }
    EXPECT_FALSE(messages.contains("")) << "QML said:\n" << messages.all().toStdString();
}

TEST(ModuleViewsTest, EveryViewAddressInAViewNamesAnExistingFile) {
    static const QRegularExpression address(QStringLiteral("qrc:(/Ostrel/App/[A-Za-z0-9_/]+\\.qml)"));
    int addresses = 0;
    for (const QString& file : moduleViews()) {
        QFile source(file);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << file.toStdString();
        const QString text = QString::fromUtf8(source.readAll());
        for (auto match = address.globalMatch(text); match.hasNext();) {
            const QString target = QStringLiteral(":") + match.next().captured(1);
            ++addresses;
            EXPECT_TRUE(QFile::exists(target))
                << file.toStdString() << " opens " << target.toStdString() << ", which is missing";
        }
    }
    // The gate chain, the dashboard and the history open views by address.
    EXPECT_GT(addresses, 3);
}

}  // namespace
