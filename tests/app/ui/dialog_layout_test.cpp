// The screens' dialogs in small windows: each fits in the window or scrolls its content with a
// bar in sight, its buttons lie inside the window, and a filled field still shows its name.
// With OSTREL_SHOT_DIR set (under xvfb-run) every dialog is saved there for a look.
#include <QColor>
#include <QMetaObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include <cloud/app.h>
#include <connectivity/scripted_monitor.h>
#include <prefs/preferences.h>

#include "models/customer.h"
#include "service_fixture.h"
#include "services/connectivity_service.h"
#include "support/screen_view_host.h"

namespace {

// One row of the parameter table, run once at every window size. The open function holds gtest
// assertions, and a fatal one leaves only that function. The test body goes on after it and then
// fails in its wait for the dialog.
struct DialogCase {
    // Becomes the gtest parameter name and part of the screenshot file name, so it must be unique
    // in the table and hold no spaces or punctuation.
    const char* name;
    const char* view;
    // Opens the dialog on the view's screen object.
    std::function<void(QObject* screen)> open;
    // How many fields with a name of their own the dialog holds at least.
    int labelledFields;
};

// googletest finds this by the namespace of the argument, so it has to stay beside DialogCase.
// Failures then print the case name instead of the raw bytes of the struct.
void PrintTo(const DialogCase& c, std::ostream* os) { *os << c.name; }

// WCAG contrast of two opaque colours.
double contrast(const QColor& a, const QColor& b) {
    // Weighted sum of the linearised channels. The weights add up to 1, so white gives 1 and black
    // gives 0, which makes their contrast 1.05 / 0.05 = 21.
    auto luminance = [](const QColor& c) {
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // Taking the lighter colour as the numerator makes the argument order irrelevant: the result
    // runs from 1 for equal colours up to 21. The 0.05 also keeps the division defined for black.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The rows of the screen's list model.
int shownRows(QObject* screen) {
    // The model is reached through the screen's property, so no model type is needed here. A
    // missing model gives -1, which differs from an empty list and keeps a wait for a row count
    // going.
    auto* model = screen->property("cardModel").value<QObject*>();
    return model ? model->property("count").toInt() : -1;
}

// For screen methods without arguments, looked up by name at run time. A misspelt or non-invokable
// name makes invokeMethod return false and fails the test. The function returns void because
// ASSERT_TRUE needs that.
void call(QObject* screen, const char* method) {
    ASSERT_TRUE(QMetaObject::invokeMethod(screen, method)) << method;
}

// A Qt message handler is a plain function and cannot carry state, so the running fixture lends
// its list through this pointer.
QStringList* g_warnings = nullptr;
// Replaces the previous handler without forwarding to it: recorded messages show up only in the
// final expectation of the test, and debug and info messages are dropped.
void recordWarnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (g_warnings && type != QtDebugMsg && type != QtInfoMsg)
        g_warnings->append(text);
}

// A dialog that its view opens itself (a date picker): opened by its object name.
QQuickItem* g_view = nullptr;
// Works only while the test body has g_view set, which is just around the call of the case's open
// function. The search goes through all descendants of the view, so the dialog may be nested
// anywhere in it.
void openNamed(const char* name) {
    QObject* dialog = g_view ? g_view->findChild<QObject*>(name) : nullptr;
    ASSERT_NE(dialog, nullptr) << name;
    ASSERT_TRUE(QMetaObject::invokeMethod(dialog, "open")) << name;
}

// The role is written before the method is invoked, so the method already runs with it.
void asOwner(QObject* settings, const char* method) {
    settings->setProperty("role", "owner");
    call(settings, method);
}

// The ids "m2", "b1" and "b2" and the customer index 0 refer to documents seeded by the fixture's
// constructor, so change both together. A labelledFields of 0 demands nothing, but labelled fields
// that turn up are still checked.
const DialogCase kCases[] = {
    {"AddProduct", "ProductsScreenView.qml", [](QObject* s) { call(s, "_addProduct"); }, 6},
    {"AddCustomer", "CustomersScreenView.qml", [](QObject* s) { call(s, "_addCustomer"); }, 4},
    {"DeleteCustomer", "CustomersScreenView.qml",
     [](QObject* s) { ASSERT_TRUE(QMetaObject::invokeMethod(s, "_deleteCustomer", Q_ARG(int, 0))); },
     1},
    {"AddExpense", "ExpensesScreenView.qml", [](QObject* s) { call(s, "_addExpense"); }, 3},
    {"AddBranch", "BranchesScreenView.qml",
     [](QObject* s) { ASSERT_TRUE(QMetaObject::invokeMethod(s, "_showBranchDialog", Q_ARG(QString, {}))); },
     4},
    {"AddCompanyUser", "CompanyUsersScreenView.qml",
     [](QObject* s) { call(s, "_showAddUserDialog"); }, 2},
    {"CompanyUserDetails", "CompanyUsersScreenView.qml",
     [](QObject* s) { ASSERT_TRUE(QMetaObject::invokeMethod(s, "_showUserDetails", Q_ARG(QString, "m2"))); },
     0},
    {"EditCompanyUser", "CompanyUsersScreenView.qml",
     [](QObject* s) { ASSERT_TRUE(QMetaObject::invokeMethod(s, "_showEditUserDialog", Q_ARG(QString, "m2"))); },
     1},
    {"DeleteCompanyUser", "CompanyUsersScreenView.qml",
     [](QObject* s) { ASSERT_TRUE(QMetaObject::invokeMethod(s, "_confirmDeleteUser", Q_ARG(QString, "m2"))); },
     0},
    {"DeleteBranch", "BranchesScreenView.qml",
     [](QObject* s) {
         // The fixture seeds two branches. Until both have reached the model, the count is -1, 0
         // or 1 and the wait goes on. Only then is there a row for the branch about to be deleted.
         ASSERT_TRUE(testsupport::waitUntil([&] { return shownRows(s) == 2; }));
         ASSERT_TRUE(QMetaObject::invokeMethod(s, "_deleteBranch", Q_ARG(QString, "b2")));
     },
     0},
    {"DeletedCustomers", "CustomersScreenView.qml",
     [](QObject* s) { call(s, "_showDeletedCustomers"); }, 0},
    {"BranchOverview", "BranchesScreenView.qml",
     [](QObject* s) {
         // Its branch comes from the page's live list.
         ASSERT_TRUE(testsupport::waitUntil([&] { return shownRows(s) == 2; }));
         ASSERT_TRUE(QMetaObject::invokeMethod(s, "_showBranchOverview", Q_ARG(QString, "b1")));
     },
     0},
    {"BusinessInformation", "SettingsScreenView.qml",
     [](QObject* s) { asOwner(s, "_showBusinessInformation"); }, 6},
    {"LowStockSettings", "SettingsScreenView.qml",
     [](QObject* s) { asOwner(s, "_showLowStockSettings"); }, 1},
    {"Appearance", "SettingsScreenView.qml", [](QObject* s) { asOwner(s, "_showThemeSettings"); }, 0},
    {"Currency", "SettingsScreenView.qml", [](QObject* s) { asOwner(s, "_showCurrencySettings"); }, 0},
    {"DataManagement", "SettingsScreenView.qml",
     [](QObject* s) { asOwner(s, "_showDataManagement"); }, 0},
    {"About", "SettingsScreenView.qml", [](QObject* s) { asOwner(s, "_showAboutOstrelApp"); }, 0},
    {"ReportsDatePicker", "ReportsScreenView.qml", [](QObject*) { openNamed("datePicker"); }, 0},
    {"SaleDueDatePicker", "TransactionsScreenView.qml", [](QObject*) { openNamed("dueDatePicker"); },
     0},
    {"CreateAnnouncement", "PlatformAnnouncementsScreenView.qml",
     [](QObject* s) { call(s, "_createAnnouncement"); }, 2},
    {"MaintenanceReturnTime", "PlatformConfigurationScreenView.qml",
     [](QObject* s) { call(s, "_selectMaintenanceReturnTime"); }, 0},
};

struct WindowSize {
    int width;
    int height;
};
// The laptop's 1280 x 720, a narrow window of the same height, and one lower than any form.
const WindowSize kSizes[] = {{1280, 720}, {600, 720}, {600, 420}};

// Seeds the store once for each dialog. The three window sizes run against that same store, one
// after another, each with a new engine, window and screen.
class DialogLayoutTest : public testsupport::ServiceFixture,
                         public ::testing::WithParamInterface<DialogCase> {
protected:
    // The default app, the preferences and the monitor are in place before the test body creates a
    // screen. The message handler goes in last, so messages logged while seeding are not counted
    // against the dialog.
    DialogLayoutTest() {
        cloud::App::initializeDefault(cloud::AppOptions{}, backend->services());
        // The file lies in this test's own temporary directory. That member is already constructed
        // when this body runs, and it is removed only after the destructor has reset the
        // preferences.
        prefs::Preferences::setInstanceForTesting(
            prefs::Preferences::openForTesting(dir.filePath("preferences.json")));
        ostrel::ConnectivityService::setMonitorForTesting(
            std::make_shared<connectivity::ScriptedMonitor>());
        // The owner of a company with branches and a customer, who is also a platform owner.
        const std::string uid = signIn("owner@example.com");
        setProfile({{"companyId", "c1"}, {"role", "owner"}, {"name", "Ngozi"}});
        put("companies/c1", {{"ownerId", uid}, {"companyName", "Mama Nkechi"}, {"name", "Mama Nkechi"}});
        put("companies/c1/members/" + uid, {{"userId", uid}, {"role", "owner"}, {"status", "active"}});
        const auto created = cloud::Timestamp::fromMillisecondsSinceEpoch(1772700000000LL);
        put("companies/c1/branches/b1",
            {{"id", "b1"}, {"name", "Ikeja"}, {"status", "active"}, {"createdAt", created}});
        put("companies/c1/branches/b2",
            {{"id", "b2"}, {"name", "Yaba"}, {"status", "active"}, {"createdAt", created}});
        // Written through the model's own toMap, so the stored fields follow Customer and not a
        // second, handwritten list.
        put("companies/c1/customers/k1", ostrel::Customer(ostrel::Customer::Fields{
                                              .id = "k1",
                                              .name = "Adaeze Okafor",
                                              .phone = "0802",
                                              .email = "ada@example.com",
                                              .address = "Lagos",
                                              .createdAt = ostrel::DateTime::now(),
                                              .branchId = "b1",
                                          })
                                              .toMap());
        // The document id m2 and the user id u2 differ on purpose of lookup: the dialogs are
        // opened with the document id.
        put("companies/c1/members/m2", {{"userId", "u2"},
                                         {"name", "Kemi Adeyemi"},
                                         {"email", "kemi@example.com"},
                                         {"role", "admin"},
                                         {"status", "active"},
                                         {"branchId", "b1"}});
        put("platformOwners/" + uid, {{"role", "platform_owner"}});
        g_warnings = &warnings;
        m_previous = qInstallMessageHandler(&recordWarnings);
    }
    // The old handler comes back before the pointer is cleared. The services are reset while the
    // temporary directory still exists, since members are destroyed after this body.
    ~DialogLayoutTest() override {
        qInstallMessageHandler(m_previous);
        g_warnings = nullptr;
        ostrel::ConnectivityService::resetForTesting();
        prefs::Preferences::resetInstanceForTesting();
        cloud::App::resetDefault();
    }

    // The shown dialog's item in the window's overlay, or null.
    static QQuickItem* shownDialog(QQuickWindow& window) {
        for (QQuickItem* child : window.contentItem()->childItems()) {
            // The overlay and dialog classes are private to Qt Quick, so they are recognised by
            // class name instead of by a cast.
            if (!child->inherits("QQuickOverlay"))
                continue;
            for (QQuickItem* popup : child->childItems()) {
                // The overlay may hold other items too, such as a dimmer. The dialog's item is the
                // visible one whose QObject parent, not its parent item, is the dialog. The test
                // later reads opened, footer, contentItem and background through that same parent.
                if (popup->isVisible() && popup->parent() && popup->parent()->inherits("QQuickDialog"))
                    return popup;
            }
        }
        return nullptr;
    }

    // Walks the item tree depth first, parent before children, hidden items included. A visitor
    // that returns early skips just that one item: its children are still visited, so each visitor
    // has to test visibility itself.
    static void collect(QQuickItem* item, const std::function<void(QQuickItem*)>& visit) {
        visit(item);
        for (QQuickItem* child : item->childItems())
            collect(child, visit);
    }

    // The AddProduct case at 600 x 420 gives dialog-AddProduct-600x420.png, and a second picture
    // ending in -filled.png once the fields have text.
    static void shoot(QQuickWindow& window, const QString& name) {
        const QString shots = qEnvironmentVariable("OSTREL_SHOT_DIR");
        if (!shots.isEmpty())
            window.grabWindow().save(shots + "/dialog-" + name + ".png");
    }

    QTemporaryDir dir;
    // Collected over all three window sizes and checked once, at the end of the test.
    QStringList warnings;

private:
    QtMessageHandler m_previous = nullptr;
};

TEST_P(DialogLayoutTest, FitsOrScrollsKeepsItsButtonsAndItsFieldNames) {
    const DialogCase& dialogCase = GetParam();
    for (const WindowSize size : kSizes) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        // Declaration order matters here: locals are destroyed in reverse, so the host goes first,
        // then the window, and the engine last.
        QQmlEngine engine;
        QQuickWindow window;
        window.resize(size.width, size.height);
        QString errors;
        auto host = testsupport::createScreenHost(engine, window, dialogCase.view, &errors);
        ASSERT_TRUE(host) << errors.toStdString();
        window.show();
        QQuickItem* view = testsupport::hostedView(host.get());
        ASSERT_NE(view, nullptr);
        auto* screen = view->property("screen").value<QObject*>();
        ASSERT_NE(screen, nullptr);
        // A screen without a loading property counts as loaded at once, because an absent property
        // reads as false. The result is not asserted, so a screen that stays loading goes on to
        // the dialog checks.
        testsupport::waitUntil([&] { return !screen->property("loading").toBool(); });
        testsupport::drainEvents(std::chrono::milliseconds(200));

        g_view = view;
        dialogCase.open(screen);
        g_view = nullptr;
        QQuickItem* popup = nullptr;
        // The predicate also stores what it finds, so popup points to the dialog's item once the
        // wait succeeds.
        ASSERT_TRUE(testsupport::waitUntil([&] { return (popup = shownDialog(window)) != nullptr; }))
            << "the dialog did not open";
        // Its opening transition ends, and with it what the dialog does on opening.
        ASSERT_TRUE(testsupport::waitUntil([&] { return popup->parent()->property("opened").toBool(); }));
        testsupport::drainEvents(std::chrono::milliseconds(100));
        // Uses the size the window really has, which a window system may have made different from
        // the one asked for.
        const QRectF inWindow(0, 0, window.width(), window.height());
        const QString shot = QStringLiteral("%1-%2x%3").arg(dialogCase.name).arg(size.width).arg(size.height);
        shoot(window, shot);

        // Mapping to the scene takes in position and scale, so every rectangle below is in the
        // window's coordinates and can be compared directly.
        const QRectF frame = popup->mapRectToScene(QRectF(0, 0, popup->width(), popup->height()));
        EXPECT_TRUE(inWindow.contains(frame)) << "the dialog leaves the window";

        auto* footer = popup->parent()->property("footer").value<QQuickItem*>();
        ASSERT_NE(footer, nullptr);
        int buttons = 0;
        collect(footer, [&](QQuickItem* item) {
            if (!item->inherits("QQuickAbstractButton") || !item->isVisible())
                return;
            // Counted so that a footer without a visible button fails below instead of passing
            // because nothing was checked.
            ++buttons;
            const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            EXPECT_TRUE(inWindow.contains(box))
                << "button \"" << item->property("text").toString().toStdString() << "\" at "
                << box.y() << ".." << box.bottom() << " is cut off";
        });
        EXPECT_GT(buttons, 0);

        // No text and no control of the content sticks out at the sides (a shadow may).
        collect(popup->parent()->property("contentItem").value<QQuickItem*>(), [&](QQuickItem* item) {
            // Only what a user reads or operates is measured. Layouts and decorative rectangles
            // are passed over, though their children are still visited.
            const bool content = item->inherits("QQuickText") || item->inherits("QQuickControl") ||
                                 item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
            if (!content || !item->isVisible() || item->width() <= 0 ||
                item->objectName() == QLatin1String("dialogScrollBar"))
                return;
            const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            // Half a pixel is allowed for rounding: in a dialog ending at 500, a right edge of
            // 500.4 passes and 500.6 fails. Top and bottom are not compared, because scrolled
            // content may lie beyond them.
            EXPECT_TRUE(box.left() >= frame.left() - 0.5 && box.right() <= frame.right() + 0.5)
                << item->metaObject()->className() << " \"" << item->property("text").toString().toStdString()
                << "\" spans " << box.left() << ".." << box.right() << " in a dialog of "
                << frame.left() << ".." << frame.right();
        });

        // Content taller than its room scrolls, and says so with a bar.
        QQuickItem* scroller = nullptr;
        QQuickItem* bar = nullptr;
        // The search starts at the whole popup, not at its content item, so the bar is found
        // wherever in the dialog it sits.
        collect(popup, [&](QQuickItem* item) {
            if (item->objectName() == QLatin1String("dialogScroller"))
                scroller = item;
            if (item->objectName() == QLatin1String("dialogScrollBar"))
                bar = item;
        });
        ASSERT_NE(scroller, nullptr);
        ASSERT_NE(bar, nullptr);
        // The same half pixel applies: content of 400.4 in a height of 400 does not count as
        // overflowing, content of 401 does.
        const bool overflows =
            scroller->property("contentHeight").toDouble() > scroller->height() + 0.5;
        // Equality tests both directions: a hidden bar over scrolling content fails, and so does a
        // visible bar with nothing to scroll.
        EXPECT_EQ(bar->isVisible(), overflows) << "content " << scroller->property("contentHeight").toDouble()
                                               << " in " << scroller->height();

        // Every field's hint reads at 3:1 at least on the dialog.
        auto* background = popup->parent()->property("background").value<QQuickItem*>();
        ASSERT_NE(background, nullptr);
        const QColor ground = background->property("color").value<QColor>();
        collect(popup, [&](QQuickItem* item) {
            // Reading a property an item does not have gives an invalid variant, which is how
            // items without a hint are passed over.
            const QVariant hint = item->property("placeholderTextColor");
            if (!item->isVisible() || !hint.isValid())
                return;
            QColor color = hint.value<QColor>();
            // A see-through hint is drawn over the ground.
            const double a = color.alphaF();
            // Each channel is mixed by alpha. Black at alpha 0.5 on white becomes mid grey 0.5,
            // whose luminance is about 0.214, so its contrast is 1.05 / 0.264, about 3.98, and it
            // passes. Opaque hints come out unchanged.
            color = QColor::fromRgbF(a * color.redF() + (1 - a) * ground.redF(),
                                     a * color.greenF() + (1 - a) * ground.greenF(),
                                     a * color.blueF() + (1 - a) * ground.blueF());
            EXPECT_GE(contrast(color, ground), 3.0)
                << item->property("placeholderText").toString().toStdString() << ": "
                << color.name().toStdString() << " on " << ground.name().toStdString();
        });

        // Every field with a name of its own keeps the name in sight once filled.
        int labelled = 0;
        collect(popup, [&](QQuickItem* item) {
            // An item counts as a labelled field when it has a floated property and a non-empty
            // label. For an item without floated the variant is null.
            if (!item->isVisible() || item->property("floated").isNull() ||
                item->property("label").toString().isEmpty())
                return;
            // Counted before the read-only check, so a read-only field adds to the minimum
            // although nothing is typed into it.
            ++labelled;
            const QString label = item->property("label").toString();
            // Some fields keep their editor in an inner item named by area. Without one, the field
            // itself takes the focus and the text.
            QObject* input = item->property("area").value<QObject*>();
            if (!input)
                input = item;
            if (input->property("readOnly").toBool())
                return;
            // Reached with the keyboard, it scrolls into the dialog's view.
            ASSERT_TRUE(QMetaObject::invokeMethod(input, "forceActiveFocus"));
            input->setProperty("text", "12");
            // Lets the scrolling and the label react to the focus and the new text before anything
            // is measured.
            testsupport::drainEvents();
            // Measured anew for each field. This local hides the outer view, which is the hosted
            // screen.
            const QRectF view = scroller->mapRectToScene(QRectF(0, 0, scroller->width(), scroller->height()));
            const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            // The whole field has to be inside the visible part of the scroller, not just its top
            // edge.
            EXPECT_TRUE(box.top() >= view.top() - 0.5 && box.bottom() <= view.bottom() + 0.5)
                << label.toStdString() << " at " << box.top() << ".." << box.bottom() << " out of "
                << view.top() << ".." << view.bottom();
            QQuickItem* name = nullptr;
            collect(item, [&](QQuickItem* i) {
                if (i->objectName() == QLatin1String("fieldLabel"))
                    name = i;
            });
            ASSERT_NE(name, nullptr) << label.toStdString();
            EXPECT_TRUE(name->isVisible()) << label.toStdString();
            EXPECT_EQ(name->property("text").toString(), label);
            // Once filled, the name is carried by the label item, so the input's own hint must not
            // repeat it. An empty hint passes.
            EXPECT_NE(input->property("placeholderText").toString(), label) << label.toStdString();
        });
        EXPECT_GE(labelled, dialogCase.labelledFields);
        shoot(window, shot + "-filled");
    }
    // Stands after the loop, so it also covers messages logged while each size's host, window and
    // engine were being destroyed.
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

// The case name becomes the last part of the test's name, so a single dialog can be picked with a
// gtest filter.
INSTANTIATE_TEST_SUITE_P(Dialogs, DialogLayoutTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
