// THE VORNAK on Linux: starts the UI engine on the "data" folder beside the executable.
#include <QApplication>
#include <QQuickStyle>
#include <QStringList>
#include <QWindow>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "host_window.h"
#include "prefs/app_data.h"
#include "single_instance.h"

namespace {

// The command line without the program name, as UTF-8.
std::vector<std::string> collectLaunchArguments() {
    const QStringList arguments = QCoreApplication::arguments();
    std::vector<std::string> result;
    for (qsizetype i = 1; i < arguments.size(); ++i)
        result.push_back(arguments[i].toStdString());
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    // These two name the folder of the stored preferences: they must not change.
    QCoreApplication::setOrganizationName("OSTREL DEDIDO DORA");
    QCoreApplication::setApplicationName("THE VORNAK");
    // A widgets application: the system print dialog needs one.
    QApplication application(argc, argv);
    QQuickStyle::setStyle("Material");

    // One window a user and data folder: two copies would work on one store at once. A second
    // start brings the first one's window to the front instead.
    std::unique_ptr<SingleInstance> instance;
    QString folder;
    try {
        folder = prefs::ensureApplicationDataFolder();
        instance = SingleInstance::tryStart(folder);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "THE VORNAK: %s\n", e.what());
        return 1;
    }
    if (!instance) {
        SingleInstance::askToRaise(folder);
        std::fprintf(stderr, "%s\n", SingleInstance::kAlreadyRunning);
        return SingleInstance::kAlreadyRunningExitCode;
    }

    engine::EngineProject project("data");
    project.entrypointArguments = collectLaunchArguments();

    HostWindow window(project);
    if (!window.create("ostrel_vodovi_doreva_rava", QPoint(10, 10), QSize(1280, 720))) {
        std::fprintf(stderr, "THE VORNAK: the main window could not be created.\n");
        return 1;
    }
    instance->setRaiseHandler([&window] {
        QWindow* shown = window.window();
        // Not shown yet: it comes up by itself once its first frame is ready.
        if (!shown || !shown->isVisible())
            return;
        shown->setWindowStates(shown->windowStates() & ~Qt::WindowMinimized);
        shown->raise();
        shown->requestActivate();
    });
    application.exec();
    return 0;
}
