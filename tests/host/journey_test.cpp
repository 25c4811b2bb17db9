// A new shop owner's journey through the real program's window: the host with the application
// library on the embedded backend, in a real X window (xcb; scripts/test.sh runs it under
// Xvfb). Items are found by object name, accessible name or text, never by position. Every page
// on the way is saved as a screenshot below the build folder (journey/<run>/), every text on
// it must stand out from what is drawn behind it (contrast 3:1 at least), and any QML warning
// fails the journey. The whole day (sales, the invoice printed to a PDF file, a repaid credit,
// every menu entry, a staff member invited who then signs in) runs in the light and the dark
// theme; a shorter one runs 600 pixels wide in the "System default" theme.
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPrintDialog>
#include <QProcess>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "host_window.h"
#include "support/await.h"

using testsupport::waitUntil;

namespace {

QStringList& qmlWarnings() {
    static QStringList warnings;
    return warnings;
}

// Every warning that comes from a view or its script fails the journey; all go to the log.
void recordMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    const QByteArray category = context.category ? QByteArray(context.category) : QByteArray();
    const bool fromViews = text.contains(QLatin1String(".qml")) || category.startsWith("qt.qml") ||
                           category == "qml" || category == "js";
    if (type != QtDebugMsg && type != QtInfoMsg && fromViews)
        qmlWarnings().append(text);
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

double channel(double v) {
    v /= 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
double luminance(const QColor& c) {
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double effectiveOpacity(const QQuickItem* item) {
    double opacity = 1.0;
    for (; item; item = item->parentItem())
        opacity *= item->opacity();
    return opacity;
}

struct Run {
    const char* name;
    const char* mode;  // the stored theme mode
    int width;
};
void PrintTo(const Run& run, std::ostream* out) { *out << run.name; }

class JourneyTest : public ::testing::TestWithParam<Run> {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "The journey needs an X display (scripts/test.sh starts Xvfb).";
        qmlWarnings().clear();
        data = QDir(QStringLiteral(JOURNEY_ARTIFACTS)).filePath(QStringLiteral("data-") + GetParam().name);
        QDir(data).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(data));
        QFile prefs(QDir(data).filePath("preferences.json"));
        ASSERT_TRUE(prefs.open(QIODevice::WriteOnly));
        prefs.write(QByteArray("{\"app.ostrel_theme_mode\": \"") + GetParam().mode + "\"}");
        prefs.close();
        qputenv("OSTREL_DATA_DIR", data.toLocal8Bit());
        shots = QDir(QStringLiteral(JOURNEY_ARTIFACTS)).filePath(GetParam().name);
        QDir(shots).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(shots));

        host = std::make_unique<HostWindow>(engine::EngineProject(JOURNEY_APP_DATA));
        ASSERT_TRUE(host->create("ostrel_vodovi_doreva_rava", QPoint(0, 0), QSize(GetParam().width, 720)));
        window = qobject_cast<QQuickWindow*>(host->window());
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(waitUntil([&] { return window->isExposed(); }));
        window->requestActivate();
    }

    void TearDown() override {
        if (!host)
            return;
        EXPECT_TRUE(qmlWarnings().isEmpty()) << qPrintable(qmlWarnings().join('\n'));
        host.reset();
    }

    // Every item of the window, in drawing order (popups last).
    QList<QQuickItem*> items() const {
        QList<QQuickItem*> all;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            all.append(item);
            QList<QQuickItem*> children = item->childItems();
            std::stable_sort(children.begin(), children.end(),
                             [](QQuickItem* a, QQuickItem* b) { return a->z() < b->z(); });
            for (QQuickItem* child : children)
                walk(child);
        };
        walk(window->contentItem());
        return all;
    }

    static bool inPopup(const QQuickItem* item) {
        for (const QQuickItem* p = item; p; p = p->parentItem()) {
            if (p->parent() && p->parent()->inherits("QQuickPopup"))
                return true;
        }
        return false;
    }

    // Shown, and not in a popup that is still opening or already closing.
    static bool shown(const QQuickItem* item) {
        if (!item || !item->isVisible() || effectiveOpacity(item) <= 0.01 || item->width() <= 0 ||
            item->height() <= 0)
            return false;
        for (const QQuickItem* p = item; p; p = p->parentItem()) {
            const QObject* owner = p->parent();
            if (owner && owner->inherits("QQuickPopup") && !owner->property("opened").toBool())
                return false;
        }
        return true;
    }

    static QString accessibleName(QQuickItem* item) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(item);
        return face ? face->text(QAccessible::Name) : QString();
    }

    // The topmost shown item named `name` (object name, accessible name or text).
    QQuickItem* find(const QString& name) const {
        QQuickItem* found = nullptr;
        for (QQuickItem* item : items()) {
            if (!shown(item) || item->inherits("QQuickPlaceholderText"))
                continue;
            if (item->objectName() == name || item->property("text").toString() == name ||
                item->property("placeholderText").toString() == name || accessibleName(item) == name)
                found = item;
        }
        return found;
    }

    // The topmost shown text item whose text begins with `start` (a list entry).
    QQuickItem* findStarting(const QString& start) const {
        QQuickItem* found = nullptr;
        for (QQuickItem* item : items()) {
            if (shown(item) && item->inherits("QQuickText") &&
                item->property("text").toString().startsWith(start))
                found = item;
        }
        return found;
    }

    void clickItem(QQuickItem* item) {
        ASSERT_NE(item, nullptr);
        // A page sliding in or out moves what lies on it.
        EXPECT_TRUE(waitUntil([&] {
            const QList<QQuickItem*> all = items();
            return std::none_of(all.begin(), all.end(), [](QQuickItem* i) {
                return i->inherits("QQuickStackView") && i->property("busy").toBool();
            });
        })) << "a page stack stays busy";
        reveal(item);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
        testsupport::drainEvents(std::chrono::milliseconds(150));
        QTest::mouseMove(window, QPoint(window->width() - 1, window->height() - 1));
    }

    // Opens a drop-down list and picks the entry that begins with `entry`.
    void choose(const QString& box, const QString& entry) {
        click(box);
        QQuickItem* option = nullptr;
        waitUntil([&] { return (option = findStarting(entry)) != nullptr && inPopup(option); },
                  std::chrono::seconds(5));
        ASSERT_TRUE(option && inPopup(option)) << "no entry " << entry.toStdString() << " in " << box.toStdString();
        clickItem(option);
        testsupport::drainEvents(std::chrono::milliseconds(300));
    }

    QQuickItem* waitFor(const QString& name, std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
        QQuickItem* item = nullptr;
        waitUntil([&] { return (item = find(name)) != nullptr; }, timeout);
        return item;
    }

    // Scrolls the enclosing flickables until the item is in their view.
    void reveal(QQuickItem* item) {
        for (QQuickItem* p = item->parentItem(); p; p = p->parentItem()) {
            if (!p->inherits("QQuickFlickable"))
                continue;
            const QRectF inView = item->mapRectToItem(p, QRectF(0, 0, item->width(), item->height()));
            const double contentY = p->property("contentY").toDouble();
            // A list's content starts at its originY (a ListView's header lies above 0).
            const double minY = p->property("originY").toDouble();
            const double maxY =
                minY + std::max(0.0, p->property("contentHeight").toDouble() - p->height());
            double target = contentY;
            if (inView.bottom() > p->height())
                target = contentY + inView.bottom() - p->height() + 8;
            if (inView.top() < 0)
                target = contentY + inView.top() - 8;
            p->setProperty("contentY", std::clamp(target, minY, maxY));
        }
        testsupport::drainEvents(std::chrono::milliseconds(50));
    }

    void click(const QString& name) {
        QQuickItem* item = waitFor(name);
        ASSERT_NE(item, nullptr) << "no " << name.toStdString();
        clickItem(item);
    }

    void type(const QString& name, const QString& text) {
        QQuickItem* item = waitFor(name);
        ASSERT_NE(item, nullptr) << "no " << name.toStdString();
        reveal(item);
        QQuickItem* input = item;
        if (!item->inherits("QQuickTextInput") && !item->inherits("QQuickTextEdit")) {
            for (QQuickItem* child : item->findChildren<QQuickItem*>()) {
                if (child->inherits("QQuickTextInput") || child->inherits("QQuickTextEdit")) {
                    input = child;
                    break;
                }
            }
        }
        input->forceActiveFocus();
        for (const QChar c : text)
            QTest::keyClick(window, c.toLatin1());
        testsupport::drainEvents(std::chrono::milliseconds(50));
    }

    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(window, k, modifiers);
        testsupport::drainEvents(std::chrono::milliseconds(200));
    }

    // Waits until no dialog, drop-down or drawer is open or still closing.
    void noPopup() {
        const auto open = [&] {
            for (QQuickItem* item : window->contentItem()->childItems()) {
                if (!item->inherits("QQuickOverlay"))
                    continue;
                for (QQuickItem* popup : item->childItems()) {
                    const QObject* owner = popup->parent();
                    if (popup->isVisible() && owner && owner->inherits("QQuickPopup") &&
                        owner->objectName() != QLatin1String("transientMessage") &&
                        !owner->inherits("QQuickToolTip"))
                        return true;
                }
            }
            return false;
        };
        EXPECT_TRUE(waitUntil([&] { return !open(); })) << "a popup stays open";
    }

    // Taps the bottom message away when one shows.
    void dismissMessage() {
        for (QQuickItem* item : items()) {
            if (shown(item) && item->parent() &&
                item->parent()->objectName() == QLatin1String("transientMessage")) {
                clickItem(item);
                EXPECT_TRUE(waitUntil([&] { return !shown(item); })) << "the message stays";
                return;
            }
        }
    }

    // Answers the open print dialog with "Print to File (PDF)" into `file` and waits for it.
    void printToFile(const QString& file) {
        QPrintDialog* dialog = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* d = qobject_cast<QPrintDialog*>(widget); d && d->isVisible())
                    dialog = d;
            }
            return dialog != nullptr;
        })) << "no print dialog";
        auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
        ASSERT_TRUE(printers && name) << "the print dialog has no printer list or file name";
        const int toFile = printers->findText(QStringLiteral("PDF"), Qt::MatchContains);
        ASSERT_GE(toFile, 0) << "the print dialog cannot print to a file";
        printers->setCurrentIndex(toFile);
        QFile::remove(file);
        name->setText(file);
        dialog->accept();
        EXPECT_TRUE(waitUntil([&] {
            QFile out(file);
            return out.open(QIODevice::ReadOnly) && out.readAll().trimmed().endsWith("%%EOF");
        })) << "no PDF at " << file.toStdString();
    }

    static QString pdfText(const QString& file) {
        QProcess process;
        process.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
        process.waitForFinished(30000);
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // The mouse's back button, over the middle of the window.
    void backButton() {
        QTest::mouseClick(window, Qt::BackButton, {}, QPoint(window->width() / 2, window->height() / 2));
        testsupport::drainEvents(std::chrono::milliseconds(200));
    }

    std::string stacks() const {
        std::string out;
        for (QQuickItem* item : items()) {
            if (item->inherits("QQuickStackView"))
                out += " stack depth " + std::to_string(item->property("depth").toInt()) +
                       (item->isVisible() ? " shown" : " hidden");
        }
        return out;
    }

    // Saves the window as the next screenshot and checks the contrast of every text on it.
    void look(const QString& page) {
        testsupport::drainEvents(std::chrono::milliseconds(400));
        const QImage image = window->grabWindow().convertToFormat(QImage::Format_RGB32);
        const QString file =
            QDir(shots).filePath(QStringLiteral("%1-%2.png").arg(++shot, 2, 10, QLatin1Char('0')).arg(page));
        image.save(file);
        const double scale = image.width() / std::max(1.0, double(window->width()));
        // With a popup open only its texts are read: the rest lies under its shade.
        QQuickItem* top = nullptr;
        for (QQuickItem* item : window->contentItem()->childItems()) {
            if (item->inherits("QQuickOverlay") && item->isVisible()) {
                for (QQuickItem* popup : item->childItems()) {
                    if (shown(popup) && popup->objectName() != QLatin1String("transientMessage") &&
                        !popup->inherits("QQuickToolTip"))
                        top = popup;
                }
            }
        }
        for (QQuickItem* item : items()) {
            if (!item->inherits("QQuickText") && !item->inherits("QQuickTextInput") &&
                !item->inherits("QQuickTextEdit"))
                continue;
            const QString text = item->property("text").toString().trimmed();
            if (text.isEmpty() || !shown(item))
                continue;
            if (item->inherits("QQuickText") && item->property("textFormat").toInt() == 1)
                continue;  // rich text brings its own colours
            if (top && !top->isAncestorOf(item))
                continue;
            bool inToolTip = false;
            for (QQuickItem* p = item; p && !inToolTip; p = p->parentItem())
                inToolTip = p->parent() && p->parent()->inherits("QQuickToolTip");
            if (inToolTip)
                continue;  // a hover hint in its fade

            const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            bool inView = QRectF(0, 0, window->width(), window->height()).contains(box);
            for (QQuickItem* p = item->parentItem(); p && inView; p = p->parentItem()) {
                if (p->clip())
                    inView = p->mapRectToScene(QRectF(0, 0, p->width(), p->height())).contains(box);
            }
            if (!inView)
                continue;
            QColor color = item->property("color").value<QColor>();
            // What lies around the text: the most common colour on a ring just outside its box,
            // or just inside it where the item pads its text (a dialog's title spans the
            // dialog's edge).
            std::map<QRgb, int> counts;
            const bool padded = item->property("topPadding").toDouble() > 2 &&
                                item->property("leftPadding").toDouble() > 2;
            const double grow = padded ? -1 : 3;
            const QRect ring = QRectF(box.x() * scale - grow, box.y() * scale - grow,
                                      box.width() * scale + 2 * grow, box.height() * scale + 2 * grow)
                                   .toRect()
                                   .intersected(image.rect());
            auto sample = [&](int x, int y) {
                const QRgb p = image.pixel(x, y);
                ++counts[qRgb(qRed(p) & 0xf8, qGreen(p) & 0xf8, qBlue(p) & 0xf8)];
            };
            for (int x = ring.left(); x <= ring.right(); ++x) {
                sample(x, ring.top());
                sample(x, ring.bottom());
            }
            for (int y = ring.top(); y <= ring.bottom(); ++y) {
                sample(ring.left(), y);
                sample(ring.right(), y);
            }
            if (counts.empty())
                continue;
            const QColor behind(std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                                    return a.second < b.second;
                                })->first);
            const double alpha = color.alphaF() * effectiveOpacity(item);
            const QColor drawn = QColor::fromRgbF(alpha * color.redF() + (1 - alpha) * behind.redF(),
                                                  alpha * color.greenF() + (1 - alpha) * behind.greenF(),
                                                  alpha * color.blueF() + (1 - alpha) * behind.blueF());
            const double ratio = contrast(drawn, behind);
            EXPECT_GE(ratio, 3.0) << page.toStdString() << ": \"" << text.left(60).toStdString()
                                  << "\" " << drawn.name().toStdString() << " on "
                                  << behind.name().toStdString() << " (" << file.toStdString() << ")";
        }
    }

    void createAccount(const QString& name, const QString& email, const QString& page);
    void onboard();

    QString data;
    QString shots;
    int shot = 0;
    std::unique_ptr<HostWindow> host;
    QQuickWindow* window = nullptr;
};

// Signs up a new account on the sign-in screen.
void JourneyTest::createAccount(const QString& name, const QString& email, const QString& page) {
    ASSERT_NE(waitFor("createAccountButton", std::chrono::seconds(30)), nullptr);
    look(page);
    click("createAccountButton");
    ASSERT_NE(waitFor("fullNameField"), nullptr);
    type("fullNameField", name);
    type("phoneField", "08031234567");
    type("emailField", email);
    type("passwordField", "secret123");
    type("confirmPasswordField", "secret123");
    look("create-account");
    click("createMyAccountButton");
}

// A new owner's business, through both onboarding steps, up to the dashboard's home page.
void JourneyTest::onboard() {
    ASSERT_NE(waitFor("businessNameField", std::chrono::seconds(30)), nullptr);
    look("onboarding-business");
    type("businessNameField", "Mama Nkechi Provisions");
    type("businessTypeField", "Retail");
    type("countryField", "Nigeria");
    type("stateField", "Lagos");
    type("cityField", "Ikeja");
    type("businessAddressField", "12 Allen Avenue");
    click("continueButton");
    ASSERT_NE(waitFor("logoBox"), nullptr);
    look("onboarding-profile");
    click("continueButton");
    ASSERT_NE(waitFor("counterGrid", std::chrono::seconds(30)), nullptr);
}

class WideJourney : public JourneyTest {};

TEST_P(WideJourney, ANewShopOwnerSignsUpSellsAndFindsTheWayBackEverywhere) {
    createAccount("Ngozi Okeke", QStringLiteral("ngozi-%1@example.com").arg(GetParam().name), "sign-in");
    onboard();
    ASSERT_NE(waitFor("menuEntry11", std::chrono::seconds(30)), nullptr);
    look("home");

    // A customer, typed into the dialog and saved with Enter.
    click("menuEntry1");
    click("Add Customer");
    ASSERT_NE(waitFor("Customer name"), nullptr);
    type("Customer name", "Adaeze Okafor");
    type("Phone number", "08021112222");
    look("customer-dialog");
    // Escape cancels, and the dialog comes back empty with its first field focused.
    key(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return find("Customer name") == nullptr; })) << "Escape kept the dialog";
    click("Add Customer");
    ASSERT_NE(waitFor("Customer name"), nullptr);
    EXPECT_TRUE(waitUntil([&] { return find("Customer name")->hasActiveFocus(); }))
        << "the first field has no focus";
    type("Customer name", "Adaeze Okafor");
    type("Phone number", "08021112222");
    key(Qt::Key_Return);
    ASSERT_NE(waitFor("Adaeze Okafor"), nullptr);
    look("customer-added");
    key(Qt::Key_Escape);
    ASSERT_NE(waitFor("counterGrid"), nullptr);

    // A product.
    click("menuEntry2");
    click("addProductButton");
    ASSERT_NE(waitFor("nameField"), nullptr);
    type("nameField", "Peak Milk Tin");
    type("buyingField", "1000");
    type("sellingField", "1500");
    type("stockField", "50");
    look("product-dialog");
    key(Qt::Key_Return);
    ASSERT_NE(waitFor("Peak Milk Tin"), nullptr);
    look("product-added");
    key(Qt::Key_Escape);
    ASSERT_NE(waitFor("counterGrid"), nullptr);

    // A cash, a transfer and a credit sale.
    click("menuEntry3");
    ASSERT_NE(waitFor("completeSale"), nullptr);
    for (const char* payment : {"Cash", "Transfer", "Credit"}) {
        SCOPED_TRACE(payment);
        choose("saleCustomer", "Adaeze Okafor");
        choose("saleProduct", "Peak Milk Tin");
        choose("salePaymentType", payment);
        if (QLatin1String(payment) == QLatin1String("Credit")) {
            // The due date: the 15th of next month.
            clickItem(findStarting("Payment Due Date"));
            click("\u203a");
            click("15");
        }
        look(QStringLiteral("sale-%1").arg(QString::fromLatin1(payment).toLower()));
        click("completeSale");
        testsupport::drainEvents(std::chrono::milliseconds(1500));
    }
    look("sales-history");

    // The invoice of a sale: its arrow, Escape, Alt+Left and the mouse's back button each leave
    // it (the keys and the button pressed at once, while the page still slides in), and it
    // stays left.
    const struct {
        const char* way;
        std::function<void()> leave;
    } leaves[] = {
        {"arrow", [&] { click("invoiceBack"); }},
        {"Escape", [&] { key(Qt::Key_Escape); }},
        {"Alt+Left", [&] { key(Qt::Key_Left, Qt::AltModifier); }},
        {"back button", [&] { backButton(); }},
    };
    bool first = true;
    for (const auto& leaving : leaves) {
        SCOPED_TRACE(leaving.way);
        click("createInvoiceButton");
        ASSERT_NE(waitFor("invoiceBack"), nullptr) << "no invoice page";
        if (std::exchange(first, false))
            look("invoice");
        leaving.leave();
        EXPECT_TRUE(waitUntil([&] { return find("invoiceBack") == nullptr && find("completeSale"); }))
            << "the invoice page cannot be left" << stacks();
        testsupport::drainEvents(std::chrono::milliseconds(600));
        ASSERT_EQ(find("invoiceBack"), nullptr) << "the invoice page came back" << stacks();
        ASSERT_NE(find("completeSale"), nullptr) << "the sales page went" << stacks();
    }

    // The invoice printed to a PDF file through the print dialog: the file holds the invoice's
    // number and its amounts in naira.
    click("createInvoiceButton");
    ASSERT_NE(waitFor("invoiceBack"), nullptr);
    // The sale's message lies over the buttons for a few seconds; a tap takes it away.
    dismissMessage();
    click("Print Invoice");
    const QString pdf = QDir(data).filePath(QStringLiteral("invoice.pdf"));
    printToFile(pdf);
    const QString text = pdfText(pdf);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("INV-%1-\\d{6}").arg(QDate::currentDate().year()))
                    .match(text)
                    .hasMatch())
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\u20a61500.00"))) << text.toStdString();
    look("invoice-printed");
    click("invoiceBack");
    ASSERT_NE(waitFor("completeSale"), nullptr);
    key(Qt::Key_Escape);
    ASSERT_NE(waitFor("counterGrid"), nullptr);

    // The credit sale repaid on the credit book in two payments: the balance drops, then the
    // account shows paid, on its page and in the book.
    click("menuEntry4");
    click("Adaeze Okafor");
    ASSERT_NE(waitFor("recordPaymentButton"), nullptr) << "no account page";
    look("credit-account");
    const struct {
        const char* amount;
        const char* outstanding;
    } payments[] = {{"500", "\u20a61000.00"}, {"1000", "\u20a60.00"}};
    for (const auto& payment : payments) {
        SCOPED_TRACE(payment.amount);
        click("recordPaymentButton");
        type("amountField", payment.amount);
        look(QStringLiteral("credit-payment-%1").arg(payment.amount));
        click("savePaymentButton");
        noPopup();
        EXPECT_NE(waitFor(payment.outstanding), nullptr) << "the outstanding balance did not drop";
    }
    EXPECT_NE(waitFor("Paid"), nullptr) << "the account does not show paid";
    EXPECT_TRUE(waitUntil([&] { return find("recordPaymentButton") == nullptr; }));
    look("credit-paid");
    click("Back");
    ASSERT_NE(waitFor("accountList"), nullptr);
    EXPECT_NE(waitFor("Paid"), nullptr) << "the book does not show the account paid";
    look("credit-book-paid");
    key(Qt::Key_Escape);
    ASSERT_NE(waitFor("counterGrid"), nullptr);

    // Every entry of the menu opens, and Escape, Alt+Left and the mouse's back button each
    // bring the owner home again.
    const struct {
        int index;
        const char* page;
    } entries[] = {{1, "customers"}, {2, "products"}, {3, "sales"},     {4, "credit-book"},
                   {5, "expenses"},  {6, "reports"},  {7, "activity"}, {9, "users"},
                   {10, "branches"}, {11, "settings"}};
    int way = 0;
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.page);
        click(QStringLiteral("menuEntry%1").arg(entry.index));
        look(entry.page);
        switch (way++ % 3) {
            case 0:
                key(Qt::Key_Escape);
                break;
            case 1:
                key(Qt::Key_Left, Qt::AltModifier);
                break;
            default:
                backButton();
                break;
        }
        EXPECT_NE(waitFor("counterGrid", std::chrono::seconds(5)), nullptr)
            << "not back home from " << entry.page;
    }

    // A staff member invited on the users page.
    const QString staffEmail = QStringLiteral("chidi-%1@example.com").arg(GetParam().name);
    click("menuEntry9");
    click("addUserButton");
    ASSERT_NE(waitFor("emailField"), nullptr);
    type("nameField", "Chidi Eze");
    type("emailField", staffEmail);
    choose("roleBox", "Staff");
    look("user-invite");
    click("addButton");
    noPopup();
    EXPECT_NE(waitFor("Chidi Eze"), nullptr) << "the invited user is not listed";
    look("user-invited");
    key(Qt::Key_Escape);
    ASSERT_NE(waitFor("counterGrid"), nullptr);

    // Signing out, confirmed in its dialog, returns to the sign-in screen.
    click("sidebarLogout");
    ASSERT_NE(waitFor("confirmLogout"), nullptr);
    look("logout");
    click("confirmLogout");

    // The staff member signs up with the invited address and joins the shop: the menu shows
    // the staff entries only.
    createAccount("Chidi Eze", staffEmail, "signed-out");
    QQuickItem* joined = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (joined = find("continueButton")) || find("menuEntry4"); },
                          std::chrono::seconds(30)))
        << "the staff member did not get in";
    if (joined) {
        look("invitation-accepted");
        clickItem(joined);
    }
    ASSERT_NE(waitFor("menuEntry4", std::chrono::seconds(30)), nullptr);
    ASSERT_NE(waitFor("counterGrid"), nullptr);
    EXPECT_NE(waitFor("Mama Nkechi Provisions"), nullptr) << "not the owner's shop";
    for (int entry : {0, 1, 2, 3, 4})
        EXPECT_NE(find(QStringLiteral("menuEntry%1").arg(entry)), nullptr) << "no staff entry " << entry;
    for (int entry : {5, 6, 7, 9, 10, 11})
        EXPECT_EQ(find(QStringLiteral("menuEntry%1").arg(entry)), nullptr) << "staff sees entry " << entry;
    look("staff-home");
}

INSTANTIATE_TEST_SUITE_P(Themes, WideJourney,
                         ::testing::Values(Run{"light", "light", 1280},
                                           Run{"dark", "dark", 1280}),
                         [](const auto& info) { return std::string(info.param.name); });

// 600 pixels wide: the app bar and its drawer instead of the side menu. "System default"
// follows the desktop's palette, which is light under a bare Xvfb: this run shows the light
// scheme reached through the system setting.
class NarrowJourney : public JourneyTest {};

TEST_P(NarrowJourney, TheDrawerLeadsToThePagesAndBack) {
    createAccount("Ngozi Okeke", QStringLiteral("ngozi-%1@example.com").arg(GetParam().name), "sign-in");
    onboard();
    ASSERT_NE(waitFor("menuButton"), nullptr) << "no app bar";
    EXPECT_EQ(find("sidebar"), nullptr) << "the side menu shows at 600 pixels";
    look("home");
    const struct {
        int index;
        const char* page;
    } entries[] = {{1, "customers"}, {2, "products"}, {3, "sales"}, {4, "credit-book"}, {11, "settings"}};
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.page);
        click("menuButton");
        ASSERT_NE(waitFor(QStringLiteral("menuEntry%1").arg(entry.index)), nullptr) << "no drawer";
        if (entry.index == 1)
            look("drawer");
        click(QStringLiteral("menuEntry%1").arg(entry.index));
        EXPECT_TRUE(waitUntil([&] { return find("counterGrid") == nullptr; }));
        look(entry.page);
        key(Qt::Key_Escape);
        EXPECT_NE(waitFor("counterGrid", std::chrono::seconds(5)), nullptr)
            << "not back home from " << entry.page;
    }
}

INSTANTIATE_TEST_SUITE_P(Themes, NarrowJourney,
                         ::testing::Values(Run{"system600", "system", 600}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

int main(int argc, char** argv) {
    qInstallMessageHandler(recordMessage);
    // Without a display (a plain ctest run, the test listing) the journey cannot run.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setOrganizationName("OSTREL DEDIDO DORA");
    QCoreApplication::setApplicationName("THE VORNAK");
    QApplication application(argc, argv);
    QQuickStyle::setStyle("Material");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
