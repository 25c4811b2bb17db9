// Shows the connectivity banner offline above a stand-in page, for a look at it:
//   xvfb-run -a -s "-screen 0 1280x800x24" connectivity_banner_preview [--online] [--width N]
//            [--grab out.png] [--quit-after-ms N]
#include <QGuiApplication>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>
#include <memory>

#include "async/async.h"
#include "banner_fixture.h"
#include "connectivity/scripted_monitor.h"
#include "services/connectivity_service.h"

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle("Material");
    const QStringList args = app.arguments();
    // Returns the argument that follows the name, or the fallback if the name is absent or stands
    // last. With "--width 800" the result is "800"; with a trailing "--width" it is "1280".
    auto option = [&](const QString& name, const QString& fallback) {
        const int i = args.indexOf(name);
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
    };
    const bool online = args.contains("--online");
    const int width = option("--width", "1280").toInt();
    const QString grabPath = option("--grab", "");
    const int quitAfter = option("--quit-after-ms", "4000").toInt();

    auto monitor = std::make_shared<connectivity::ScriptedMonitor>(
        connectivity::Kinds{connectivity::Kind::wifi});
    // Must come before the first call to instance(), so that the service is created on the
    // scripted monitor.
    ostrel::ConnectivityService::setMonitorForTesting(monitor);
    async::startDetached(ostrel::ConnectivityService::instance().initialize());

    QQmlEngine engine;
    QString errors;
    std::unique_ptr<QQuickItem> host = bannertest::createHost(engine, width, &errors);
    if (!host) {
        std::fprintf(stderr, "%s\n", qPrintable(errors));
        return 1;
    }
    QQuickWindow window;
    window.setColor(Qt::white);
    // This sets only the visual parent. The unique_ptr still owns the item.
    host->setParentItem(window.contentItem());
    window.resize(width, 300);
    window.show();

    // Lose the network after the first frames, as a running program would.
    if (!online)
        QTimer::singleShot(300, [&] { monitor->change({connectivity::Kind::none}); });
    if (!grabPath.isEmpty()) {
        // Grabs halfway to the exit, by default at 2000 ms, well after the network is lost at 300
        // ms. To catch the notice, --quit-after-ms has to be comfortably above 600.
        QTimer::singleShot(quitAfter / 2, [&] {
            if (!window.grabWindow().save(grabPath))
                std::fprintf(stderr, "could not write %s\n", qPrintable(grabPath));
        });
    }
    QTimer::singleShot(quitAfter, &app, &QGuiApplication::quit);
    const int rc = app.exec();
    // The window is declared after the host and would be destroyed before it, so the host is
    // released by hand. It also has to go while the service its banner follows still exists.
    host.reset();
    ostrel::ConnectivityService::resetForTesting();
    return rc;
}
