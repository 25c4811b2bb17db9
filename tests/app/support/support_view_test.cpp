// The support views offscreen: each loads without a QML warning, and the lists open the form
// and the conversations on their own stack.
#include <QQmlEngine>
#include <QQuickWindow>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include "support/platform_support_screen.h"
#include "support/screen_view_host.h"
#include "support/support_screen.h"
#include "support_fixture.h"

namespace {

// Qt takes a plain function pointer as message handler, which cannot capture the fixture, so the
// running test's list is reached through this pointer. It is null between tests.
QStringList* g_warnings = nullptr;
void recordWarnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (g_warnings && type != QtDebugMsg && type != QtInfoMsg)
        g_warnings->append(text);
}

class SupportViewTest : public supporttest::SupportFixture {
protected:
    // The list is set before the handler is installed, so no message finds the pointer unset. The
    // destructor puts the previous handler back before it clears the pointer.
    SupportViewTest() {
        g_warnings = &warnings;
        m_previous = qInstallMessageHandler(&recordWarnings);
    }
    ~SupportViewTest() override {
        qInstallMessageHandler(m_previous);
        g_warnings = nullptr;
    }
    // The returned host uses the fixture's engine and window, so a test must let go of it before
    // the fixture is destroyed; a local variable in the test body does that.
    std::unique_ptr<QQuickItem> load(const QString& file, int width = 1000) {
        window.resize(width, 700);
        QString errors;
        auto host = testsupport::createScreenHost(engine, window, file, &errors);
        EXPECT_TRUE(host) << errors.toStdString();
        window.show();
        testsupport::drainEvents();
        return host;
    }
    // The screen object of the page on top of a list view's stack.
    template <typename Screen>
    Screen* topScreen(QQuickItem* view) {
        // The way goes from the view's stack to its current page and from there to the page's
        // screen property. A missing step or a screen of another type gives null, so callers
        // assert the result before using it.
        auto* stack = view->property("stack").value<QObject*>();
        auto* top = stack ? stack->property("currentItem").value<QObject*>() : nullptr;
        return top ? qobject_cast<Screen*>(top->property("screen").value<QObject*>()) : nullptr;
    }
    int depth(QQuickItem* view) {
        // The stack is not checked for null here, so this is only for views that have a stack
        // property.
        return view->property("stack").value<QObject*>()->property("depth").toInt();
    }
    void seed() {
        // r2 is newer than r1, and the tests below rely on that to find the cards by index.
        seedRequest("r1", "c1", {{"createdAt", supporttest::at(1)}, {"status", "in_progress"}});
        seedRequest("r2", "c1", {{"createdAt", supporttest::at(2)}, {"message", "<i>plain</i>"}});
        put("supportRequests/r1/messages/m1",
            {{"message", "We are looking"}, {"senderName", "Dora"}, {"createdAt", supporttest::at(3)}});
    }

    // Members are destroyed in reverse order, so the list outlives the engine and the window that
    // may cause warnings.
    QStringList warnings;
    QQmlEngine engine;
    QQuickWindow window;

private:
    QtMessageHandler m_previous = nullptr;
};

class SupportViewFileTest : public SupportViewTest,
                            public ::testing::WithParamInterface<const char*> {};

// Loaded on their own (no request given, signed out) every view shows its page or its error.
TEST_P(SupportViewFileTest, LoadsWithoutWarnings) {
    auto host = load(GetParam());
    ASSERT_TRUE(testsupport::hostedView(host.get()));
    // The wait lets work that starts after loading run and warn. The window is then narrowed from
    // 1000 to 600, so the layout for a small width is covered as well.
    testsupport::drainEvents(std::chrono::milliseconds(100));
    window.resize(600, 700);
    testsupport::drainEvents();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Views, SupportViewFileTest,
                         ::testing::Values("SupportScreenView.qml", "SupportCreateRequestView.qml",
                                           "SupportRequestDetailsView.qml",
                                           "PlatformSupportScreenView.qml",
                                           "PlatformSupportRequestDetailsView.qml"),
                         [](const auto& info) {
                             // A dot is not allowed in a gtest name, so "SupportScreenView.qml"
                             // becomes "SupportScreenView".
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

TEST_F(SupportViewTest, TheCompanyListOpensTheFormAndAConversation) {
    seed();
    member("c1");
    auto host = load("SupportScreenView.qml");
    QQuickItem* view = testsupport::hostedView(host.get());
    ASSERT_TRUE(view);
    // The company is set after the view has loaded, so the list has to start from a change of the
    // property and not only from its first value.
    view->setProperty("companyId", "c1");
    view->setProperty("companyName", "Acme");
    auto* list = testsupport::hostedScreen<ostrel::CompanySupportScreen>(host.get());
    ASSERT_TRUE(list);
    ASSERT_TRUE(testsupport::waitUntil([&] { return list->listState() == "list"; }));

    QMetaObject::invokeMethod(view, "newRequest");
    ASSERT_TRUE(testsupport::waitUntil([&] { return depth(view) == 2; }));
    auto* form = topScreen<ostrel::CreateSupportRequestScreen>(view);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->companyId(), "c1");
    form->setSubject("Printer");
    form->setMessage("Jams");
    form->_submitRequest();
    // The test never pops the form itself: a successful submit must bring the depth back to 1. The
    // list then grows from the two seeded cards to 3 without being reloaded by the test.
    ASSERT_TRUE(testsupport::waitUntil([&] { return depth(view) == 1; }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return list->cards().size() == 3; }));

    // The newest card comes first, so the order is the new request, r2, r1, and index 2 is r1.
    const QVariant r1 = list->cards().at(2);
    QMetaObject::invokeMethod(view, "openRequest", Q_ARG(QVariant, r1));
    ASSERT_TRUE(testsupport::waitUntil([&] { return depth(view) == 2; }));
    auto* details = topScreen<ostrel::CompanySupportRequestDetailsScreen>(view);
    ASSERT_TRUE(details);
    EXPECT_EQ(details->requestId(), "r1");
    EXPECT_EQ(details->statusLine(), "Status: In Progress");
    ASSERT_TRUE(testsupport::waitUntil([&] { return details->repliesState() == "list"; }));
    testsupport::drainEvents(std::chrono::milliseconds(100));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

TEST_F(SupportViewTest, ThePlatformListOpensARequestToAnswer) {
    seed();
    owner();
    auto host = load("PlatformSupportScreenView.qml", 600);
    QQuickItem* view = testsupport::hostedView(host.get());
    auto* list = testsupport::hostedScreen<ostrel::PlatformOwnerSupportScreen>(host.get());
    ASSERT_TRUE(list);
    ASSERT_TRUE(testsupport::waitUntil([&] { return list->listState() == "list"; }));
    // Index 0 is r2, whose time at(2) is later than the at(1) of r1.
    QMetaObject::invokeMethod(view, "openRequest", Q_ARG(QVariant, list->cards().at(0)));
    ASSERT_TRUE(testsupport::waitUntil([&] { return depth(view) == 2; }));
    auto* details = topScreen<ostrel::PlatformSupportRequestDetailsScreen>(view);
    ASSERT_TRUE(details);
    EXPECT_EQ(details->requestId(), "r2");
    details->setReply("Done");
    details->_sendReply();
    // r2 has no seeded replies, so the list state can only come from the reply just sent. Waiting
    // for it also keeps the order: a reply moves the request to in_progress and must not land
    // after the change to resolved.
    ASSERT_TRUE(testsupport::waitUntil([&] { return details->repliesState() == "list"; }));
    details->_changeStatus("resolved");
    settle(*details);
    // Neither seeded request is resolved, so the count goes from 0 to 1 only if the change reaches
    // the list beneath the open page.
    ASSERT_TRUE(testsupport::waitUntil([&] { return list->counts().resolved == 1; }));
    testsupport::drainEvents(std::chrono::milliseconds(100));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

}  // namespace
