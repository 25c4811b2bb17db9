// The window's one way back, offscreen: Escape, Alt+Left and the mouse's back button leave the
// top page of the window's stack, also while it is still sliding in, and never reach the page
// beneath it; a page's own stack is left first.

#include <QtQml/qqmlextensionplugin.h>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

#include "support/await.h"

// This links the module's static plugin into the test so that "import Ostrel.App" in the QML text
// resolves. It stands outside the unnamed namespace because it declares symbols that are defined
// elsewhere.
Q_IMPORT_QML_PLUGIN(Ostrel_AppPlugin)

namespace {

// The message handler below is a lambda without captures, so the list is a function's static. It
// lives on from test to test, which is why SetUp clears it.
QStringList& warnings() {
    static QStringList list;
    return list;
}

// A window's page stack over a home page that takes back requests itself (as the dashboard
// does away from its home entry) and holds the window's BackNavigation.
constexpr char kHost[] = R"(
import QtQuick
import QtQuick.Controls
import Ostrel.App

StackView {
    id: navigator
    property int homeRequests: 0
    function openPage(nested) { return push(nested ? nestedPage : plainPage) }
    initialItem: Item {
        property bool interceptsBack: true
        function goBack() { navigator.homeRequests++ }
        BackNavigation {}
    }
    Component { id: plainPage; Page { objectName: "plain" } }
    Component {
        id: nestedPage
        Page {
            objectName: "nested"
            StackView {
                objectName: "inner"
                anchors.fill: parent
                initialItem: Item {}
                Component.onCompleted: push(innerPage, {}, StackView.Immediate)
            }
            Component { id: innerPage; Item {} }
        }
    }
}
)";

struct Way {
    const char* name;
    std::function<void(QQuickWindow&)> send;
};
// gtest finds this through the type's namespace and prints the name in a failure, where it would
// otherwise show the raw bytes of the struct.
void PrintTo(const Way& way, std::ostream* out) { *out << way.name; }

class BackNavigationTest : public ::testing::TestWithParam<Way> {
protected:
    // The style has to be chosen before the first import of Qt Quick Controls, so it is set once,
    // ahead of every engine.
    static void SetUpTestSuite() { QQuickStyle::setStyle("Material"); }
    void SetUp() override {
        warnings().clear();
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& m) {
            if (type != QtDebugMsg && type != QtInfoMsg)
                warnings().append(m);
        });
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        // The QML comes from the string; the URL serves as its base address and as the file name
        // in messages.
        component.setData(kHost, QUrl(QStringLiteral("qrc:/backtest/Host.qml")));
        stack.reset(qobject_cast<QQuickItem*>(component.create()));
        ASSERT_TRUE(stack) << component.errorString().toStdString();
        window.resize(800, 600);
        // This sets only the visual parent; the unique_ptr stays the owner. Nothing anchors the
        // stack to the window, so its size is set by hand.
        stack->setParentItem(window.contentItem());
        stack->setSize(window.size());
        window.show();
        window.requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override {
        // The stack goes while the handler is still installed, so warnings raised as the pages are
        // destroyed count too.
        stack.reset();
        qInstallMessageHandler(previous);
        EXPECT_TRUE(warnings().isEmpty()) << warnings().join("\n").toStdString();
    }
    int depth() const { return stack->property("depth").toInt(); }
    void open(bool nested) {
        // An untyped QML function takes its arguments as QVariant, so the bool has to be passed as
        // one.
        QMetaObject::invokeMethod(stack.get(), "openPage", Q_ARG(QVariant, nested));
    }

    QtMessageHandler previous = nullptr;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> stack;
};

TEST_P(BackNavigationTest, LeavesThePageBeingPushedAndNotThePageBeneath) {
    open(false);
    ASSERT_EQ(depth(), 2);
    // busy is true while a transition runs. Without this check the test could pass on a page that
    // has already settled and miss the case it is for.
    ASSERT_TRUE(stack->property("busy").toBool()) << "the page should still slide in";
    GetParam().send(window);
    EXPECT_TRUE(testsupport::waitUntil([&] { return depth() == 1; }));
    // The wait goes on after the depth has reached 1, so a push that finishes late and restores
    // the page would be noticed.
    testsupport::drainEvents(std::chrono::milliseconds(600));
    EXPECT_EQ(depth(), 1) << "the page came back";
    EXPECT_EQ(stack->property("homeRequests").toInt(), 0) << "the request reached the page beneath";
}

TEST_P(BackNavigationTest, LeavesAPagesOwnStackFirst) {
    open(true);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !stack->property("busy").toBool(); }));
    // The inner stack pushes its second page as soon as it is complete, so it starts at depth 2.
    // The first request takes it to 1 and leaves the window's stack at 2; the second takes that
    // one to 1.
    auto* inner = stack->findChild<QQuickItem*>("inner");
    ASSERT_TRUE(inner);
    ASSERT_EQ(inner->property("depth").toInt(), 2);
    GetParam().send(window);
    EXPECT_TRUE(testsupport::waitUntil([&] { return inner->property("depth").toInt() == 1; }));
    EXPECT_EQ(depth(), 2);
    // The inner page's transition gets time to end, so the second request meets a settled stack.
    testsupport::drainEvents(std::chrono::milliseconds(600));
    GetParam().send(window);
    EXPECT_TRUE(testsupport::waitUntil([&] { return depth() == 1; }));
    EXPECT_EQ(stack->property("homeRequests").toInt(), 0);
}

// Each way runs through both tests. The mouse click lands in the middle of the 800 by 600 window,
// on the page itself.
INSTANTIATE_TEST_SUITE_P(
    Ways, BackNavigationTest,
    ::testing::Values(
        Way{"Escape", [](QQuickWindow& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
        Way{"AltLeft", [](QQuickWindow& w) { QTest::keyClick(&w, Qt::Key_Left, Qt::AltModifier); }},
        Way{"MouseBack",
            [](QQuickWindow& w) { QTest::mouseClick(&w, Qt::BackButton, {}, QPoint(400, 300)); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
