// Images of stored objects in QML: the embedded backend's download addresses load through the
// engine's network access factory; a wrong token or a missing object fails the image.

#include <QBuffer>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

#include <gtest/gtest.h>

#include <cloud/app.h>
#include <cloud/embedded/embedded_backend.h>
#include <cloud/storage.h>

#include "shell/stored_object_access.h"
#include "support/await.h"
#include "support/png_image.h"

namespace {

using testsupport::await;
using testsupport::waitUntil;

// Stores PNG images in an embedded backend, loads their download addresses in a QML Image and
// compares the final status and size. SetUp makes a fresh backend the default app and gives the
// engine the network access factory; upload() returns an address, and show() loads one to its end.
// Both lean on that state, so TearDown takes it apart in reverse order.
class StoredObjectImages : public ::testing::Test {
protected:
    void SetUp() override {
        cloud::embedded::EmbeddedOptions options;
        options.passwordHashCost = cloud::embedded::PasswordHashCost::Minimal;
        backend = cloud::embedded::EmbeddedBackend::open(options);
        cloud::App::resetDefault();
        cloud::App::initializeDefault({}, backend->services());
        engine = std::make_unique<QQmlEngine>();
        // The engine keeps a bare pointer to the factory and does not own it. It is set before a
        // component exists, so the first image load already goes through it.
        engine->setNetworkAccessManagerFactory(&factory);
    }
    void TearDown() override {
        // The engine goes first, so that whatever its end leaves in the event queue runs while the
        // default app is still there.
        engine.reset();
        testsupport::drainEvents();
        cloud::App::resetDefault();
    }

    std::string upload(const std::string& path, QByteArray bytes) {
        auto object = cloud::Storage::instance().ref(path);
        await(object.putData(std::move(bytes), "image/png"));
        return await(object.getDownloadURL());
    }

    // Loads `url` into an Image; its final status and the size it read.
    std::pair<int, QSize> show(const QString& url) {
        QQmlComponent component(engine.get());
        // With cache on, a second load of one address could be answered from QML's pixmap cache
        // and not from the store.
        component.setData("import QtQuick\nImage { asynchronous: true; cache: false }", QUrl());
        std::unique_ptr<QObject> image(component.create());
        EXPECT_NE(image, nullptr) << component.errorString().toStdString();
        // EXPECT_NE does not stop the function, so a null image has to be caught here. The -1 is
        // no Image status and fails the caller's comparison.
        if (!image)
            return {-1, {}};
        image->setProperty("source", QUrl(url));
        // Image.Loading is 2.
        EXPECT_TRUE(waitUntil([&] { return image->property("status").toInt() != 2; }));
        return {image->property("status").toInt(), image->property("sourceSize").toSize()};
    }

    std::shared_ptr<cloud::embedded::EmbeddedBackend> backend;
    // Declared before the engine, so it is also destroyed after it.
    ostrel::StoredObjectNetworkAccessFactory factory;
    std::unique_ptr<QQmlEngine> engine;
};

constexpr int kReady = 1;
constexpr int kError = 3;

TEST_F(StoredObjectImages, AnUploadedLogoLoadsAndForeignOrStaleAddressesFail) {
    const std::string url = upload("companies/acme/branding/business_logo.png", testsupport::pngImage(40, 30));
    const QString address = QString::fromStdString(url);
    ASSERT_TRUE(address.startsWith("embedded:")) << url;

    auto [status, size] = show(address);
    EXPECT_EQ(status, kReady);
    EXPECT_EQ(size, QSize(40, 30));

    QString wrongToken = address;
    // The pattern stops at the next ampersand, so only the token changes and the rest of the
    // address stays.
    wrongToken.replace(QRegularExpression("token=[^&]*"), "token=not-the-token");
    EXPECT_EQ(show(wrongToken).first, kError);

    QString missing = address;
    // The token stays that of the uploaded logo; only the object's name changes, to one that was
    // never stored.
    missing.replace("business_logo.png", "other_logo.png");
    EXPECT_EQ(show(missing).first, kError);
}

// A new logo keeps the address stored in the company, and the image shows the new one.
TEST_F(StoredObjectImages, AReplacedObjectShowsAtItsAddress) {
    const std::string path = "companies/acme/branding/business_logo.png";
    const QString first = QString::fromStdString(upload(path, testsupport::pngImage(10, 10)));
    // The two sizes tell the uploads apart: 10 by 10 at the end would mean old bytes behind the
    // unchanged address.
    ASSERT_EQ(QString::fromStdString(upload(path, testsupport::pngImage(20, 12))), first);
    auto [status, size] = show(first);
    EXPECT_EQ(status, kReady);
    EXPECT_EQ(size, QSize(20, 12));
}

TEST_F(StoredObjectImages, OtherAddressesArePassedOn) {
    QTemporaryDir dir;
    const QString file = dir.filePath("local.png");
    // The pixels are left unset, since only the 16 by 8 size is compared.
    QImage(16, 8, QImage::Format_RGB32).save(file);
    auto [status, size] = show(QUrl::fromLocalFile(file).toString());
    EXPECT_EQ(status, kReady);
    EXPECT_EQ(size, QSize(16, 8));
}

}  // namespace
