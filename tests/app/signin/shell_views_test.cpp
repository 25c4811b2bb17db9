// The sign-in and onboarding views as the gates load them (by URL, filling their parent),
// offscreen: no QML warning at a narrow or a wide size, the wide layout from 900 pixels, and
// the buttons reach their screen.

#include <QtQml/qqmlextensionplugin.h>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include <gtest/gtest.h>

#include <cloud/app.h>
#include <cloud/embedded/embedded_backend.h>

#include "signin/business_onboarding_screen.h"
#include "signin/login_screen.h"
#include "support/await.h"
#include "ui/transient_messages.h"

Q_IMPORT_QML_PLUGIN(Ostrel_AppPlugin)

namespace {

constexpr const char* kLoginView = "qrc:/Ostrel/App/signin/LoginScreenView.qml";
constexpr const char* kOnboardingView = "qrc:/Ostrel/App/signin/BusinessOnboardingScreenView.qml";

class ShellViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        cloud::embedded::EmbeddedOptions options;
        options.passwordHashCost = cloud::embedded::PasswordHashCost::Minimal;
        backend = cloud::embedded::EmbeddedBackend::open(options);
        cloud::App::initializeDefault({}, backend->services());
    }
    static void TearDownTestSuite() {
        cloud::App::resetDefault();
        backend.reset();
    }

    void SetUp() override {
        engine.addImportPath(QStringLiteral("qrc:/"));
        QObject::connect(&engine, &QQmlEngine::warnings, [this](const QList<QQmlError>& list) {
            for (const auto& e : list)
                warnings << e.toString();
        });
    }
    void TearDown() override {
        root.reset();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
        ostrel::TransientMessages::instance().dismiss();
    }

    // The view filling an item of the given size, in a shown window.
    QQuickItem* load(const char* url, int width, int height = 800) {
        QQmlComponent component(&engine, QUrl(QString::fromLatin1(url)));
        root.reset(qobject_cast<QQuickItem*>(component.create()));
        EXPECT_NE(root, nullptr) << component.errorString().toStdString();
        if (!root)
            return nullptr;
        window.resize(width, height);
        root->setParentItem(window.contentItem());
        root->setSize(QSizeF(width, height));
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        return root.get();
    }

    template <typename T>
    T* screen() const {
        return qobject_cast<T*>(root->property("screen").value<QObject*>());
    }
    QQuickItem* find(const char* name) const { return root->findChild<QQuickItem*>(name); }
    bool wide() const {
        for (auto* item : root->findChildren<QQuickItem*>()) {
            const QVariant w = item->property("wide");
            if (w.isValid())
                return w.toBool();
        }
        ADD_FAILURE() << "no page frame";
        return false;
    }
    void click(QQuickItem* item) {
        // Let the window lay out what the last change moved.
        testsupport::drainEvents(std::chrono::milliseconds(50));
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isVisible());
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
    }

    static inline std::shared_ptr<cloud::embedded::EmbeddedBackend> backend;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
    QStringList warnings;
};

TEST_F(ShellViewTest, LoginViewSwitchesToTheWideLayoutAt900) {
    for (int width : {600, 899, 900, 1280}) {
        load(kLoginView, width);
        EXPECT_EQ(wide(), width >= 900) << width;
        for (bool registering : {false, true}) {
            screen<ostrel::LoginScreen>()->setIsRegistering(registering);
            QTest::qWait(1);
        }
    }
}

TEST_F(ShellViewTest, LoginViewButtonsReachTheScreen) {
    load(kLoginView, 600, 1400);
    auto* login = screen<ostrel::LoginScreen>();
    ASSERT_NE(login, nullptr);
    ASSERT_TRUE(find("signInForm")->isVisible());
    ASSERT_FALSE(find("registrationForm")->isVisible());

    // Typing reaches the screen; LOGIN without a password is refused with its message.
    auto* email = find("signInForm")->findChild<QQuickItem*>("emailField");
    ASSERT_NE(email, nullptr);
    click(email->childItems().at(1));  // the input's box
    for (char c : std::string("ada@shop.com"))
        QTest::keyClick(&window, c);
    EXPECT_EQ(login->email(), "ada@shop.com");
    click(find("loginButton"));
    EXPECT_TRUE(testsupport::waitUntil([] {
        return ostrel::TransientMessages::instance().current() ==
               "Please enter your email and password.";
    }));
    EXPECT_FALSE(login->isLoading());

    click(find("createAccountButton"));
    EXPECT_TRUE(login->isRegistering());
    EXPECT_TRUE(find("registrationForm")->isVisible());
    EXPECT_FALSE(find("signInForm")->isVisible());
    click(find("backToLoginButton"));
    EXPECT_FALSE(login->isRegistering());
    // The typed address is still there in the other view.
    EXPECT_EQ(login->email(), "ada@shop.com");
}

TEST_F(ShellViewTest, OnboardingViewForwardsCompletion) {
    const std::string uid =
        testsupport::await(cloud::App::defaultApp()->auth().createUserWithEmailAndPassword(
                               "owner@shop.com", "secret123"))
            .uid();
    testsupport::await(cloud::App::defaultApp()
                           ->firestore()
                           .doc("users/" + uid)
                           .set(cloud::Map{{"companyId", uid},
                                           {"role", "owner"},
                                           {"businessOnboardingStatus", "not_started"}}));

    for (int width : {600, 1280}) {
        load(kOnboardingView, width, 1400);
        EXPECT_EQ(wide(), width >= 900);
        auto* onboarding = screen<ostrel::BusinessOnboardingScreen>();
        ASSERT_NE(onboarding, nullptr);
        EXPECT_EQ(find("backButton")->isVisible(), false);
        click(find("continueButton"));
        EXPECT_EQ(onboarding->currentStep(), 1);
        EXPECT_TRUE(find("profileStep")->isVisible());
        EXPECT_FALSE(find("businessStep")->isVisible());
        EXPECT_TRUE(find("backButton")->isVisible());
        click(find("backButton"));
        EXPECT_EQ(onboarding->currentStep(), 0);
    }

    // The gate listens to the view's own completed() signal.
    QSignalSpy completed(root.get(), SIGNAL(completed()));
    click(find("skipButton"));
    EXPECT_TRUE(testsupport::waitUntil([&] { return completed.count() == 1; }));
    const auto profile =
        testsupport::await(cloud::App::defaultApp()->firestore().doc("users/" + uid).get());
    EXPECT_EQ(profile.get(cloud::FieldPath("businessOnboardingStatus")), cloud::Value("skipped"));
}

}  // namespace
