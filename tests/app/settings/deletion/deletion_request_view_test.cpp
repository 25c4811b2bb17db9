// The view offscreen: it loads without a QML warning and shows each dialog of the sequence,
// which reaches the screen object's answers through its buttons.
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>

#include <gtest/gtest.h>

#include "deletion_fixture.h"
#include "support/screen_view_host.h"

using deletiontest::AccountDeletionRequestScreen;
using testsupport::waitUntil;

namespace {

// A Qt message handler is a plain function and can't carry a pointer to the test, so it reaches
// the current test's list through this global, which is null outside a test of this fixture.
QStringList* g_warnings = nullptr;
void recordWarnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
    // Warnings, critical and fatal messages are kept, while debug and info output is dropped.
    // Nothing is passed on to the previous handler, so the kept text shows up only in the failure
    // messages below.
    if (g_warnings && type != QtDebugMsg && type != QtInfoMsg)
        g_warnings->append(text);
}

class RequestViewTest : public deletiontest::DeletionFixture {
protected:
    RequestViewTest() {
        // The list is set before the handler is installed, so the first message already has a
        // place to go. The base fixture has been built by now, so its own messages are not
        // recorded.
        g_warnings = &warnings;
        m_previous = qInstallMessageHandler(&recordWarnings);
    }
    ~RequestViewTest() override {
        // Undone in reverse: the old handler returns first, then the pointer is cleared. The
        // warnings member is still alive here, since members are destroyed only after this body.
        qInstallMessageHandler(m_previous);
        g_warnings = nullptr;
    }
    // The open dialog of the view.
    static QObject* openDialog(QQuickItem* view) {
        auto* popup = view->property("currentDialog").value<QObject*>();
        // A popup that is set but no longer visible counts as no dialog, so callers get null
        // instead of a closed one.
        return popup && popup->property("visible").toBool() ? popup : nullptr;
    }
    // Depth-first search over the visual children, which finds items by where they are shown and
    // not by who owns them. The first match wins, so names must be unique within a dialog.
    static QQuickItem* findIn(QQuickItem* item, const QString& name) {
        if (!item)
            return nullptr;
        if (item->objectName() == name)
            return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = findIn(child, name))
                return found;
        return nullptr;
    }
    // An item of the open dialog (its content, header or footer).
    static QQuickItem* dialogItem(QQuickItem* view, const char* name) {
        QObject* dialog = openDialog(view);
        auto* content = dialog ? dialog->property("contentItem").value<QQuickItem*>() : nullptr;
        // The search starts one level above the content item because the header and footer, where
        // dialog buttons may sit, are its siblings and not its children.
        return content ? findIn(content->parentItem(), QString::fromUtf8(name)) : nullptr;
    }
    // Presses the enabled button `name` of the open dialog.
    static bool press(QQuickItem* view, const char* name) {
        QQuickItem* button = dialogItem(view, name);
        // Emitting the signal directly bypasses the mouse handling that would ignore a disabled
        // button, so the enabled state is checked by hand. False therefore means either missing or
        // disabled.
        if (!button || !button->isEnabled())
            return false;
        return QMetaObject::invokeMethod(button, "clicked");
    }
    QStringList warnings;

private:
    QtMessageHandler m_previous = nullptr;
};

TEST_F(RequestViewTest, ShowsEveryDialogWithoutWarnings) {
    admin("m-kemi", "kemi-uid", "Kemi", "kemi@example.com");
    // The engine and window are declared before the host, so they are destroyed after the objects
    // that live in them.
    QQmlEngine engine;
    QQuickWindow window;
    window.resize(1000, 700);
    QString errors;
    auto host = testsupport::createScreenHost(engine, window,
                                              QStringLiteral("AccountDeletionRequestView.qml"),
                                              &errors);
    ASSERT_TRUE(host) << errors.toStdString();
    window.show();
    QQuickItem* view = testsupport::hostedView(host.get());
    auto* screen = testsupport::hostedScreen<AccountDeletionRequestScreen>(host.get());
    ASSERT_TRUE(screen) << warnings.join("\n").toStdString();
    // Waits for both the screen's state and the visible popup: the state alone could change before
    // the popup is up, and the next step looks for buttons inside it.
    auto shows = [&](const char* dialog) {
        return waitUntil([&] { return screen->dialog() == dialog && openDialog(view); });
    };

    // The settings card's call.
    QMetaObject::invokeMethod(view, "requestAccountDeletion");
    ASSERT_TRUE(shows("warning")) << screen->dialog().toStdString() << " "
                                  << view->property("currentDialog").toString().toStdString()
                                  << warnings.join("\n").toStdString();
    ASSERT_TRUE(press(view, "warningContinue"));
    ASSERT_TRUE(shows("verify"));
    QQuickItem* password = dialogItem(view, "passwordField");
    ASSERT_TRUE(password);
    password->setProperty("text", QString(kPassword));
    ASSERT_TRUE(press(view, "passwordVisibility"));
    EXPECT_EQ(password->property("echoMode").toInt(), 0);  // shown as typed
    ASSERT_TRUE(press(view, "verifyButton"));
    ASSERT_TRUE(shows("choice"));
    ASSERT_TRUE(press(view, "transferOwnership"));
    ASSERT_TRUE(shows("transfer"));
    EXPECT_FALSE(press(view, "transferContinue"));  // nothing chosen yet
    // Kemi is the one admin added above, so the first row is hers and the profile must name her
    // uid after the dialog is confirmed.
    ASSERT_TRUE(press(view, "heir0"));
    ASSERT_TRUE(press(view, "transferContinue"));
    ASSERT_TRUE(shows("scheduled"));
    EXPECT_EQ(profile().get("pendingOwnerId").asString(), "kemi-uid");
    ASSERT_TRUE(press(view, "noticeOk"));
    ASSERT_TRUE(waitUntil([&] { return !screen->sequenceRunning(); }));

    // The closure dialog, refused and then confirmed.
    QMetaObject::invokeMethod(view, "requestAccountDeletion");
    ASSERT_TRUE(shows("warning"));
    ASSERT_TRUE(press(view, "warningContinue"));
    ASSERT_TRUE(shows("verify"));
    // The second pass answers the screen object directly, as the password field and its button
    // were already exercised in the first pass.
    screen->verifyPassword(kPassword);
    ASSERT_TRUE(shows("choice"));
    ASSERT_TRUE(press(view, "closeBusiness"));
    ASSERT_TRUE(shows("closure"));
    ASSERT_TRUE(press(view, "scheduleClosure"));
    // A refusal changes nothing that could be waited for. Running the pending events gives a wrong
    // move to the next dialog time to happen before the state is checked.
    testsupport::drainEvents();
    EXPECT_EQ(screen->dialog(), "closure");
    QQuickItem* confirm = dialogItem(view, "confirmField");
    ASSERT_TRUE(confirm);
    // The spaces around the phrase show that it is trimmed before it is compared.
    confirm->setProperty("text", " DELETE BUSINESS ");
    ASSERT_TRUE(press(view, "scheduleClosure"));
    ASSERT_TRUE(shows("scheduled"));
    EXPECT_EQ(profile().get("businessClosureReason").asString(),
              "I no longer operate this business");
    ASSERT_TRUE(press(view, "noticeOk"));
    // Also waits until the popup is gone, so the next run can't mistake the closing dialog for its
    // own warning.
    ASSERT_TRUE(waitUntil([&] { return !screen->sequenceRunning() && !openDialog(view); }));

    // The warning dismissed with a click outside it ends the sequence.
    QMetaObject::invokeMethod(view, "requestAccountDeletion");
    ASSERT_TRUE(shows("warning"));
    QMetaObject::invokeMethod(openDialog(view), "close");
    ASSERT_TRUE(waitUntil([&] { return !screen->sequenceRunning(); }));
    // Leaves time for late warnings, such as those raised while the last dialog closes, before the
    // list is judged.
    testsupport::drainEvents(std::chrono::milliseconds(100));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

}  // namespace
