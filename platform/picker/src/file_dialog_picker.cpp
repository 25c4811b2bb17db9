/*
 * Shows a QML file dialog and turns its answer into a loaded image. A pick waits one tick, creates
 * the embedded QML item in an engine kept for later picks, then suspends on a one-shot result. The
 * QML handlers call a bridge object that resolves this result with a URL or with nothing, and the
 * resumed coroutine disposes of the item and reads the file. The picker and its running picks
 * share one state, whose open item marks that a dialog is showing.
 */
#include "picker/file_dialog_picker.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QUrl>
#include <QVariantMap>

#include <algorithm>
#include <utility>

#include "async/async.h"

namespace picker {
namespace {

// The dialog and, for a platform without a native dialog and a program without a shown window,
// a window to hold Qt Quick's own dialog.
constexpr const char* kDialogQml = R"(
import QtQuick
import QtQuick.Dialogs

Item {
    id: root

    required property QtObject bridge
    required property string nameFilter
    required property url startFolder
    property var hostWindow: null

    readonly property alias dialog: dialog

    Window {
        id: ownWindow

        width: 900
        height: 620
        title: "Choose an image"
        visible: false
        onClosing: root.bridge.cancel()
    }

    FileDialog {
        id: dialog

        objectName: "imageFileDialog"
        title: "Choose an image"
        fileMode: FileDialog.OpenFile
        nameFilters: [root.nameFilter]
        currentFolder: root.startFolder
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

// The window the user is working in: the focused one, else the first shown Qt Quick window.
QQuickWindow* hostWindow() {
    if (auto* focused = qobject_cast<QQuickWindow*>(QGuiApplication::focusWindow()))
        return focused;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (auto* quick = qobject_cast<QQuickWindow*>(window); quick && quick->isVisible())
            return quick;
    }
    // With null the QML shows its own window and uses that as the dialog's parent.
    return nullptr;
}

// Qt Quick's own dialog opens at its small implicit size: give it most of the window.
void enlargeQuickDialog(QQuickWindow* window) {
    if (!window)
        return;
    // Matched by class name through the whole object tree; if no such child exists, nothing is
    // resized.
    for (QObject* child : window->findChildren<QObject*>()) {
        if (!child->inherits("QQuickFileDialogImpl"))
            continue;
        // A 16-pixel margin remains on each side until the cap applies: a 900x620 window gives
        // 868x588 at (16, 16), a 1280x800 one gives 960x680 at (160, 60).
        const qreal width = std::min<qreal>(window->width() - 32, 960);
        const qreal height = std::min<qreal>(window->height() - 32, 680);
        child->setProperty("width", width);
        child->setProperty("height", height);
        child->setProperty("x", (window->width() - width) / 2);
        child->setProperty("y", (window->height() - height) / 2);
    }
}

}  // namespace

// Receives the dialog's answer from QML.
class DialogBridge : public QObject {
    Q_OBJECT
public:
    explicit DialogBridge(async::OneShot<std::optional<QUrl>> result) : m_result(result) {}

    Q_INVOKABLE void choose(const QUrl& file) { m_result.resolve(file); }
    Q_INVOKABLE void cancel() { m_result.resolve(std::nullopt); }

private:
    async::OneShot<std::optional<QUrl>> m_result;
};

// Held by shared pointer so that a suspended pick can still use it after the picker is destroyed.
struct FileDialogPicker::State {
    std::unique_ptr<QQmlEngine> engine;
    QPointer<QObject> open;
};

const char* imageNameFilter() {
    return "Image files (*.png *.jpg *.jpeg *.gif *.bmp *.webp)";
}

FileDialogPicker::FileDialogPicker() : m_state(std::make_shared<State>()) {}

FileDialogPicker::~FileDialogPicker() {
    // Takes the bridge along, as it is a child of this item; the QPointer then reads null.
    if (m_state->open)
        delete m_state->open.data();
}

QObject* FileDialogPicker::openDialog() const {
    if (!m_state->open)
        return nullptr;
    return m_state->open->property("dialog").value<QObject*>();
}

QCoro::Task<std::optional<PickedImage>> FileDialogPicker::pickImage(PickOptions options) {
    std::shared_ptr<State> state = m_state;
    // The check for an open dialog comes after this wait, with no further suspension before the
    // item is stored, so of two picks started together the second sees the first one's dialog.
    co_await async::nextTick();
    if (state->open)
        co_return std::nullopt;
    if (!state->engine)
        state->engine = std::make_unique<QQmlEngine>();

    async::OneShot<std::optional<QUrl>> result;
    auto bridge = std::make_unique<DialogBridge>(result);
    QQmlComponent component(state->engine.get());
    component.setData(kDialogQml, QUrl(QStringLiteral("qrc:/picker/ImageFileDialog.qml")));
    QString startFolder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!QFileInfo(startFolder).isDir())
        startFolder = QDir::homePath();
    QQuickWindow* host = hostWindow();
    // The keys must match the property names in the QML: creation fails when a required one is not
    // set.
    QVariantMap initial{
        {QStringLiteral("bridge"), QVariant::fromValue<QObject*>(bridge.get())},
        {QStringLiteral("nameFilter"), QString::fromLatin1(imageNameFilter())},
        {QStringLiteral("startFolder"), QUrl::fromLocalFile(startFolder)},
        {QStringLiteral("hostWindow"), QVariant::fromValue<QObject*>(host)},
    };
    // Component.onCompleted runs inside this call, so the dialog has already been asked to open
    // when it returns.
    QObject* created = component.createWithInitialProperties(initial);
    if (!created)
        throw PickerError("The file dialog could not be opened: " +
                          component.errorString().toStdString());
    // From here the item owns the bridge, which must live as long as QML can call it; on the
    // failure above the unique_ptr still frees it.
    bridge->setParent(created);
    bridge.release();
    state->open = created;
    enlargeQuickDialog(host ? host : created->findChild<QQuickWindow*>());

    std::optional<QUrl> chosen = co_await result;
    // The answer originates in this item's own signal handlers, so its deletion is left to the
    // event loop.
    if (state->open)
        state->open->deleteLater();
    state->open = nullptr;
    // An empty URL counts as a cancel and must be caught first, because it would fail the local
    // file test below and throw.
    if (!chosen || chosen->isEmpty())
        co_return std::nullopt;
    if (!chosen->isLocalFile())
        throw PickerError("The chosen file \"" + chosen->toString().toStdString() +
                          "\" is not a local file.");
    co_return loadImageFile(chosen->toLocalFile(), options);
}

std::shared_ptr<ImagePicker> createFileDialogPicker() {
    return std::make_shared<FileDialogPicker>();
}

}  // namespace picker

#include "file_dialog_picker.moc"
