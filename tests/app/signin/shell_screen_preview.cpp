// Shows the sign-in or onboarding view in a window over an in-memory backend, for a look:
//   xvfb-run -a -s "-screen 0 1600x900x24" shell_screen_preview --view login|onboarding
//       [--state STATE] [--width N] [--height N] [--dark] [--grab out.png] [--quit-after-ms N]
// Login states: signin (default), register, filled, busy, message.
// Onboarding states: business (default), filled, profile, logo, uploading, dialog.
#include <QtQml/qqmlextensionplugin.h>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>

#include <async/blocking.h>
#include <cloud/app.h>
#include <cloud/embedded/embedded_backend.h>
#include <picker/file_dialog_picker.h>
#include <picker/scripted_picker.h>

#include "signin/business_onboarding_screen.h"
#include "signin/login_screen.h"
#include "ui/shell_support.h"
#include "ui/transient_messages.h"

// Opens one view, puts it into the state asked for on the command line, and ends by timer, saving
// a picture first if wanted. The host gets only the theme and the view's URL, so main sets up the
// default cloud app and the default picker before any QML is created. It then finds the screen
// object through the host's content property and works it through its own methods. Busy and
// uploading states last because a backend call is held until the event loop has ended.
Q_IMPORT_QML_PLUGIN(Ostrel_AppPlugin)

namespace {

// The content alias is how main reaches the loaded view. The message host comes after the Loader,
// so it is stacked above the view.
constexpr const char* kHostQml = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Ostrel.App

Page {
    id: root

    property bool dark: false
    property url view

    Material.theme: dark ? Material.Dark : Material.Light
    readonly property alias content: loader.item

    Loader {
        id: loader
        anchors.fill: parent
        source: root.view
    }
    TransientMessageHost {}
}
)";

QByteArray sampleLogo() {
    QImage image(320, 320, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it is cleared before the circle is drawn.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor("#f59e0b"));
    p.setPen(Qt::NoPen);
    p.drawEllipse(10, 10, 300, 300);
    p.setPen(QPen(Qt::white, 18));
    QFont font("Noto Sans", 120, QFont::Black);
    p.setFont(font);
    p.drawText(image.rect(), Qt::AlignCenter, "AS");
    // Painting has to end before the image is encoded below.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle("Material");
    const QStringList args = app.arguments();
    // Returns the argument after the first occurrence of the name. With "--width" as the last
    // argument there is no value to take, so the fallback "1280" is used.
    auto option = [&](const QString& name, const QString& fallback) {
        const int i = args.indexOf(name);
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
    };
    const QString view = option("--view", "login");
    const QString state = option("--state", view == "login" ? "signin" : "business");
    const int width = option("--width", "1280").toInt();
    const int height = option("--height", "860").toInt();
    const bool dark = args.contains("--dark");
    const QString grabPath = option("--grab", "");
    const int quitAfter = option("--quit-after-ms", "3000").toInt();

    cloud::embedded::EmbeddedOptions options;
    options.passwordHashCost = cloud::embedded::PasswordHashCost::Minimal;
    auto backend = cloud::embedded::EmbeddedBackend::open(options);
    cloud::App::initializeDefault({}, backend->services());
    cloud::App* cloudApp = cloud::App::defaultApp();

    auto scripted = std::make_shared<picker::ScriptedImagePicker>();
    std::shared_ptr<picker::FileDialogPicker> dialogPicker;
    if (view == "onboarding") {
        // The event loop is not running yet, so the calls are waited for here, up to ten seconds
        // each.
        const std::string uid = async::waitFor(cloudApp->auth().createUserWithEmailAndPassword(
                                                   "owner@shop.com", "secret123"),
                                               std::chrono::seconds(10))
                                    .uid();
        // The companyId matters for the logo states: without it the screen reports missing company
        // information and does not open the picker.
        async::waitFor(cloudApp->firestore()
                           .doc("users/" + uid)
                           .set(cloud::Map{{"companyId", uid},
                                           {"role", "owner"},
                                           {"businessOnboardingStatus", "not_started"}}),
                       std::chrono::seconds(10));
        if (state == "dialog") {
            // A home folder with a few pictures for the dialog to list.
            static QTemporaryDir home;
            // home is static so that the folder outlives this block; the dialog lists it only
            // later, from within app.exec().
            QDir(home.path()).mkpath("Pictures/Shop");
            for (const char* name : {"Pictures/logo.png", "Pictures/storefront.png"}) {
                QFile file(home.filePath(name));
                if (file.open(QIODevice::WriteOnly))
                    file.write(sampleLogo());
            }
            // A file that is no picture lies beside the others, to see how the dialog treats it.
            QFile notes(home.filePath("Pictures/notes.txt"));
            if (notes.open(QIODevice::WriteOnly))
                notes.write("not an image");
            // HOME is changed before the picker is made, so that the dialog can start in the
            // prepared folder.
            qputenv("HOME", home.path().toUtf8());
            dialogPicker = std::make_shared<picker::FileDialogPicker>();
            ostrel::shell::Services::setDefaultPickerForTesting(dialogPicker);
        } else {
            // One image is queued, for the one pick that the timer below starts.
            scripted->enqueueImage(
                picker::PickedImage{sampleLogo(), "C:\\Logos\\ada.png", "image/png"});
            ostrel::shell::Services::setDefaultPickerForTesting(scripted);
        }
    }

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    // The source is inline; the URL names it in error messages and is the base for relative paths.
    component.setData(kHostQml, QUrl(QStringLiteral("qrc:/preview/Host.qml")));
    const QString viewUrl =
        view == "login"
            ? QStringLiteral("qrc:/Ostrel/App/signin/LoginScreenView.qml")
            : QStringLiteral("qrc:/Ostrel/App/signin/BusinessOnboardingScreenView.qml");
    std::unique_ptr<QObject> root(
        component.createWithInitialProperties({{"dark", dark}, {"view", QUrl(viewUrl)}}));
    if (!root) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    auto* item = qobject_cast<QQuickItem*>(root.get());
    QQuickWindow window;
    // This sets the visual parent only; root still owns the item.
    item->setParentItem(window.contentItem());
    // A plain QQuickWindow does not size its items, so the page gets its size here and does not
    // follow a later resize.
    item->setSize(QSizeF(width, height));
    window.resize(width, height);
    window.show();

    // content is null when the Loader could not load the view, and then so is screen.
    auto* content = root->property("content").value<QObject*>();
    auto* screen = content ? content->property("screen").value<QObject*>() : nullptr;
    if (!screen) {
        std::fprintf(stderr, "the view did not load\n");
        return 1;
    }
    std::optional<cloud::embedded::Hooks::Deferred> held;
    if (auto* login = qobject_cast<ostrel::LoginScreen*>(screen)) {
        if (state == "register")
            login->setIsRegistering(true);
        if (state == "filled" || state == "busy" || state == "message") {
            login->setEmail("ada@shop.com");
            login->setPassword("secret123");
        }
        if (state == "busy") {
            // The hold catches the next call, so it must be in place before login() starts one.
            held = backend->hooks().deferNext("auth.signIn");
            login->login();
        }
        if (state == "message")
            ostrel::TransientMessages::instance().show("Please enter your email and password.");
    } else if (auto* onboarding = qobject_cast<ostrel::BusinessOnboardingScreen*>(screen)) {
        if (state == "filled" || state == "profile" || state == "logo" || state == "uploading") {
            onboarding->setBusinessName("Ada Stores");
            onboarding->setBusinessType("Retail");
            onboarding->setCountry("Nigeria");
            onboarding->setState("Lagos");
            onboarding->setCity("Ikeja");
            onboarding->setBusinessAddress("12 Allen Avenue, Ikeja");
        }
        if (state == "profile" || state == "logo" || state == "uploading" || state == "dialog")
            onboarding->nextStep();
        // Set before the pick is scheduled, for the same reason as the sign-in hold.
        if (state == "uploading")
            held = backend->hooks().deferNext("storage.put");
        // The delay lets the loop start and the window appear before the picker opens. With
        // onboarding as the context object, the call is dropped if the screen is destroyed first.
        if (state == "logo" || state == "uploading" || state == "dialog")
            QTimer::singleShot(200, onboarding, [onboarding] { onboarding->_pickBusinessLogo(); });
    }

    if (!grabPath.isEmpty()) {
        // The picture is taken at two thirds of the run: 3000 gives 2000 ms, well before the quit.
        // For the logo states keep the run above 300 ms, since 300 * 2 / 3 = 200 is when the pick
        // starts.
        QTimer::singleShot(quitAfter * 2 / 3, [&] {
            if (!window.grabWindow().save(grabPath))
                std::fprintf(stderr, "could not write %s\n", qPrintable(grabPath));
        });
    }
    QTimer::singleShot(quitAfter, &app, &QGuiApplication::quit);
    const int rc = app.exec();
    // The held call is let go while the view and the backend still exist.
    if (held)
        held->release();
    // The default picker is shared state, so it is cleared before main returns.
    ostrel::shell::Services::setDefaultPickerForTesting(nullptr);
    // The window is declared after root and would be destroyed first; the reset makes the page go
    // before its window and engine.
    root.reset();
    return rc;
}
