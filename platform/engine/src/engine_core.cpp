#include "engine_core.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibrary>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#if defined(_WIN32)
#include <QApplication>
#include <QQuickStyle>
#endif

#include <utility>

namespace engine {

namespace {

EngineCore* s_current = nullptr;

// Relative project paths name files beside the executable, whatever the working folder is.
QString resolveAgainstExecutable(const std::string& path) {
    QString p = QDir::fromNativeSeparators(QString::fromStdString(path));
    if (QDir::isAbsolutePath(p))
        return QDir::cleanPath(p);
    return QDir::cleanPath(QDir(QCoreApplication::applicationDirPath()).filePath(p));
}

void printQmlErrors(const QUrl& url, const QList<QQmlError>& errors) {
    qCritical().noquote() << "UI engine: cannot run the application root" << url.toString()
                          << "- nothing is shown:";
    for (const QQmlError& error : errors)
        qCritical().noquote() << "  " << error.toString();
}

#if defined(_WIN32)
// The Win32 host owns the process and its message loop but makes no Qt application: the engine
// makes one (a widgets one, for the print dialog), and the host's loop dispatches Qt's messages.
void ensureApplication() {
    if (QCoreApplication::instance())
        return;
    // As the program's version block names them: they name the stored preferences' folder.
    QCoreApplication::setOrganizationName("OSTREL DEDIDO DORA");
    QCoreApplication::setApplicationName("THE VORNAK");
    static int argc = 1;
    static char name[] = "THE VORNAK";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
    QQuickStyle::setStyle("Material");
}
#endif

}  // namespace

std::unique_ptr<EngineCore> EngineCore::start(int width, int height, const EngineProject& project) {
#if defined(_WIN32)
    ensureApplication();
#endif
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        qCritical().noquote() << "UI engine: cannot start without a QGuiApplication.";
        return nullptr;
    }
    const QString path = resolveAgainstExecutable(project.applicationLibraryPath);
    if (!QFileInfo(path).isFile()) {
        qCritical().noquote()
            << QStringLiteral("UI engine: the application library %1 does not exist.").arg(path);
        return nullptr;
    }
    // The library stays loaded for the rest of the process: QML types and code it registered
    // may outlive this engine.
    QLibrary library(path);
    if (!library.load()) {
        qCritical().noquote() << "UI engine: cannot load the application library" << path << "-"
                              << library.errorString();
        return nullptr;
    }
    const std::string symbol = project.entrypoint.empty() ? kDefaultEntryPoint : project.entrypoint;
    auto entry = reinterpret_cast<EntryFunction>(library.resolve(symbol.c_str()));
    if (!entry) {
        qCritical().noquote() << QStringLiteral(
                                     "UI engine: the application library %1 has no entry point %2.")
                                     .arg(path, QString::fromStdString(symbol));
        return nullptr;
    }
    return std::unique_ptr<EngineCore>(new EngineCore(width, height, project, entry));
}

EngineCore::EngineCore(int width, int height, const EngineProject& project, EntryFunction entry)
    : m_qml(std::make_unique<QQmlEngine>()),
      m_window(std::make_unique<QQuickWindow>()),
      m_uiEngine(new UiEngine(*this)),
      m_view(new EngineView(*this)),
      m_binding(new AppBinding(*this)),
      m_arguments(project.entrypointArguments),
      m_entry(entry) {
    m_window->resize(width, height);
    QObject::connect(m_qml.get(), &QQmlEngine::quit, QCoreApplication::instance(),
                     &QCoreApplication::quit, Qt::QueuedConnection);
    QObject::connect(m_qml.get(), &QQmlEngine::exit, QCoreApplication::instance(),
                     &QCoreApplication::exit, Qt::QueuedConnection);
    // The host registers its plugins after the controller exists and before the application
    // code asks for them: so the entry point waits for the next turn of the event loop.
    QMetaObject::invokeMethod(
        &m_context, [this] { runEntry(); }, Qt::QueuedConnection);
}

EngineCore::~EngineCore() {
    if (s_current == this)
        s_current = nullptr;
    // Components still loading and the root's QML context belong to the engine: they go first,
    // the engine last.
    qDeleteAll(m_context.findChildren<QQmlComponent*>(Qt::FindDirectChildrenOnly));
    m_root.reset();
    m_window.reset();
    m_qml.reset();
}

EngineCore* EngineCore::current() {
    return s_current;
}

void EngineCore::runEntry() {
    s_current = this;
    try {
        m_entry();
    } catch (const std::exception& e) {
        detail::reportEntryFailure(e.what());
    } catch (...) {
        detail::reportEntryFailure(nullptr);
    }
}

void EngineCore::runApp(const QUrl& rootQml) {
    auto* component =
        new QQmlComponent(m_qml.get(), rootQml, QQmlComponent::PreferSynchronous, &m_context);
    if (component->isLoading()) {
        QObject::connect(component, &QQmlComponent::statusChanged, &m_context,
                         [this, component, rootQml](QQmlComponent::Status status) {
                             if (status != QQmlComponent::Loading)
                                 finishRunApp(component, rootQml);
                         });
        return;
    }
    finishRunApp(component, rootQml);
}

void EngineCore::finishRunApp(QQmlComponent* component, const QUrl& rootQml) {
    std::unique_ptr<QQmlComponent> owned(component);
    owned->setParent(nullptr);
    if (owned->isError()) {
        printQmlErrors(rootQml, owned->errors());
        return;
    }
    std::unique_ptr<QObject> object(owned->create());
    if (!object) {
        printQmlErrors(rootQml, owned->errors());
        return;
    }
    auto* item = qobject_cast<QQuickItem*>(object.get());
    if (!item) {
        qCritical().noquote()
            << QStringLiteral(
                   "UI engine: the application root %1 is not an Item - nothing is shown.")
                   .arg(rootQml.toString());
        return;
    }
    object.release();
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    placeRoot(item);
}

void EngineCore::placeRoot(QQuickItem* root) {
    QQuickWindow* window = m_window.get();
    root->setParentItem(window->contentItem());
    root->setSize(window->size());
    QObject::connect(window, &QWindow::widthChanged, root, [root](int w) { root->setWidth(w); });
    QObject::connect(window, &QWindow::heightChanged, root, [root](int h) { root->setHeight(h); });
    m_root.reset(root);  // a previous root goes only now, once its successor is in place
    scheduleNextFrame();
}

void EngineCore::setNextFrameCallback(std::function<void()> callback) {
    m_nextFrame = std::move(callback);
    if (m_root)
        scheduleNextFrame();
}

void EngineCore::scheduleNextFrame() {
    if (!m_nextFrame || m_frameScheduled)
        return;
    m_frameScheduled = true;
    auto fire = [this] {
        m_frameScheduled = false;
        if (!m_root)
            return;
        if (auto callback = std::exchange(m_nextFrame, nullptr))
            callback();
    };
    if (m_window->isExposed()) {
        // A window on screen really draws: wait for that frame.
        QObject::connect(m_window.get(), &QQuickWindow::frameSwapped, &m_context, fire,
                         Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
        m_window->update();
    } else {
        // A QQuickWindow that is not shown renders nothing, so its first frame can never be
        // observed; "first frame" here means the root is in place and sized, which is what
        // the host waits for before it shows the window (never an empty one).
        QMetaObject::invokeMethod(&m_context, fire, Qt::QueuedConnection);
    }
}

void EngineCore::forceRedraw() {
    if (m_window)
        m_window->update();
}

}  // namespace engine
