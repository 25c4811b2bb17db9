/*
 * Shares files by showing one save dialog after another, writing the bytes where the user chose
 * and opening each saved file. The dialog is made from QML text and reports through a bridge
 * object, whose answer resumes the waiting coroutine. That answer is turned into a local path
 * before anything is written, and the folder of one file is where the next dialog starts.
 */
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include "async/async.h"
#include "printing/system_printing.h"

namespace printing {
namespace {

// The desktop has no share sheet: the stand-in is a save dialog (Qt Quick's, or the platform's
// where it has one) that starts in the documents folder; the saved file is then opened with the
// desktop's default application, from where the user sends it on, and the caller is told where
// it was saved.
constexpr const char* kSaveQml = R"(
import QtQuick
import QtQuick.Dialogs

Item {
    id: root

    required property QtObject bridge
    required property string title
    required property url proposed
    property var hostWindow: null

    Window {
        id: ownWindow
        width: 900
        height: 620
        title: root.title
        visible: false
        onClosing: root.bridge.cancel()
    }

    FileDialog {
        id: dialog
        objectName: "shareSaveDialog"
        title: root.title
        fileMode: FileDialog.SaveFile
        acceptLabel: "Save"
        selectedFile: root.proposed
        currentFolder: root.proposed.toString().substring(0, root.proposed.toString().lastIndexOf("/"))
        parentWindow: root.hostWindow ? root.hostWindow : ownWindow
        onAccepted: root.bridge.choose(selectedFile)
        onRejected: root.bridge.cancel()
    }

    Component.onCompleted: {
        if (!root.hostWindow)
            ownWindow.show();
        dialog.open();
    }
}
)";

// The focused Qt Quick window comes first, then the first visible one. With null, the QML shows a
// window of its own to be the dialog's parent.
QQuickWindow* hostWindow() {
    if (auto* focused = qobject_cast<QQuickWindow*>(QGuiApplication::focusWindow()))
        return focused;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (auto* quick = qobject_cast<QQuickWindow*>(window); quick && quick->isVisible())
            return quick;
    }
    return nullptr;
}

}  // namespace

// Carries the dialog's outcome from QML to the coroutine: a URL when a file was chosen, nullopt
// when the dialog or its own window was closed.
class SaveDialogBridge : public QObject {
    Q_OBJECT
public:
    explicit SaveDialogBridge(async::OneShot<std::optional<QUrl>> result) : m_result(result) {}

    Q_INVOKABLE void choose(const QUrl& file) { m_result.resolve(file); }
    Q_INVOKABLE void cancel() { m_result.resolve(std::nullopt); }

private:
    async::OneShot<std::optional<QUrl>> m_result;
};

namespace {

class DesktopShareSheet final : public ShareSheet {
public:
    QCoro::Task<std::string> shareFiles(std::vector<SharedFile> files, std::string /*text*/,
                                        std::string title) override {
        co_await async::nextTick();
        // Made on the first share and kept for later ones.
        if (!m_engine)
            m_engine = std::make_shared<QQmlEngine>();
        // This copy keeps the engine alive while a dialog is open, even if the share sheet is
        // destroyed meanwhile. No member is used after the first dialog wait.
        std::shared_ptr<QQmlEngine> engine = m_engine;
        QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
            folder = QDir::homePath();
        QStringList saved;
        for (const SharedFile& file : files) {
            async::OneShot<std::optional<QUrl>> result;
            auto bridge = std::make_unique<SaveDialogBridge>(result);
            QQmlComponent component(engine.get());
            component.setData(kSaveQml, QUrl(QStringLiteral("qrc:/printing/ShareSaveDialog.qml")));
            // The names have to match the properties of the QML root item; creation fails if a
            // required one is not set.
            const QVariantMap initial{
                {QStringLiteral("bridge"), QVariant::fromValue<QObject*>(bridge.get())},
                {QStringLiteral("title"), QString::fromStdString(title)},
                {QStringLiteral("proposed"),
                 QUrl::fromLocalFile(QDir(folder).filePath(QString::fromStdString(file.fileName)))},
                {QStringLiteral("hostWindow"), QVariant::fromValue<QObject*>(hostWindow())},
            };
            // Becomes null if the object is destroyed while the dialog is open, hence the check
            // after the wait.
            QPointer<QObject> created = component.createWithInitialProperties(initial);
            if (!created)
                throw PrintingError("The save dialog could not be opened: " +
                                    component.errorString().toStdString());
            // From here the QML object owns the bridge and deletes it with itself. On the throw
            // above, the unique_ptr still frees it.
            bridge->setParent(created);
            bridge.release();
            std::optional<QUrl> chosen = co_await result;
            // Deletion is deferred because the answer comes from this dialog's own signal handler,
            // which may still be running.
            if (created)
                created->deleteLater();
            // Cancelling ends the whole share, not just this file. If the first of two files was
            // saved and the second cancelled, the first stays on disk and is reported.
            if (!chosen || chosen->isEmpty())
                break;  // the user closed the sheet
            const QString path = chosenSavePath(*chosen, folder);
            if (path.isEmpty())
                throw PrintingError("\"" + chosen->toString().toStdString() +
                                    "\" is not a local file.");
            QFile out(path);
            // A short write counts as a failure too, for instance on a full disk.
            if (!out.open(QIODevice::WriteOnly) || out.write(file.bytes) != file.bytes.size())
                throw PrintingError("The file could not be saved to " + path.toStdString() + ".");
            // Closing writes out what is still buffered, so the application opened next finds the
            // complete file.
            out.close();
            saved.append(QDir::toNativeSeparators(path));
            folder = QFileInfo(path).absolutePath();
            QDesktopServices::openUrl(QUrl::fromLocalFile(path));
        }
        if (saved.isEmpty())
            co_return std::string();
        co_return ("Saved to " + saved.join(QStringLiteral(", ")) + ".").toStdString();
    }

private:
    std::shared_ptr<QQmlEngine> m_engine;
};

}  // namespace

// The steps depend on their order: a typed absolute path is recovered first, then "~" is expanded,
// then a relative path is joined to the folder, and only then is the path cleaned.
QString chosenSavePath(const QUrl& chosen, const QString& folder) {
    QString path;
    if (chosen.isLocalFile())
        path = chosen.toLocalFile();
    else if (chosen.scheme().isEmpty() || chosen.scheme().size() == 1)  // none, or a drive letter
        path = chosen.toString(QUrl::PreferLocalFile);
    else
        return {};
    path = path.trimmed();
    if (path.isEmpty())
        return {};
    // A typed absolute path that the dialog appended to the folder it showed.
    const QString prefix = QDir(folder).absolutePath() + QLatin1Char('/');
    // With the folder /home/u/Documents, "/home/u/Documents//tmp/a.pdf" leaves the rest
    // "/tmp/a.pdf", which replaces the path. Cleaning earlier would merge the two slashes and lose
    // this sign.
    if (path.startsWith(prefix)) {
        const QString rest = path.mid(prefix.size());
        if (rest.startsWith(QLatin1Char('/')) || rest.startsWith(QLatin1Char('~')))
            path = rest;
    }
    // mid(1) keeps the slash, so "~/a.pdf" becomes the home folder plus "/a.pdf". This precedes
    // the relative test, which would count "~/a.pdf" as relative.
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    if (QDir::isRelativePath(path))
        path = QDir(folder).filePath(path);
    // An existing folder is refused, so "~" alone gives an empty result. A missing parent folder
    // is not noticed here but when the file is opened.
    const QFileInfo info(QDir::cleanPath(path));
    if (info.fileName().isEmpty() || info.isDir())
        return {};
    return info.absoluteFilePath();
}

std::shared_ptr<ShareSheet> createDesktopShareSheet() {
    return std::make_shared<DesktopShareSheet>();
}

}  // namespace printing

#include "desktop_share_sheet.moc"
