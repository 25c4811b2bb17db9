/*
 * Checks scaling of picked images, loading an image file and the desktop file dialog. Images are
 * encoded in memory, so no image files have to be supplied, and results are judged by the size
 * read back from the bytes and by comparing those bytes with the input. The dialog tests share a
 * shown window and a picker: startPick begins a pick and hands back the open dialog with the
 * unfinished task, then the test accepts or rejects the dialog and awaits the task. Awaiting first
 * would block, because nothing else answers the dialog.
 */
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QUrl>

#include <optional>

#include <gtest/gtest.h>

#include "picker/file_dialog_picker.h"
#include "picker/image_picker.h"
#include "support/await.h"

namespace {

// A quality of -1 leaves the choice to Qt's image writer. A failed save is reported with EXPECT
// because ASSERT cannot be used in a function that returns a value.
QByteArray encoded(int width, int height, const char* format, int quality = -1) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format, quality));
    return bytes;
}

QSize sizeOf(const QByteArray& bytes) {
    // QBuffer takes a pointer to a non-const array, hence the copy.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).size();
}

struct FitCase {
    const char* name;
    QSize source;
    const char* format;
    // Zero in either limit means that this direction is not limited.
    int maxWidth;
    int maxHeight;
    QSize expected;
    // Whether the result's bytes must differ from the input; false demands the very same bytes,
    // not just the same size.
    bool reencoded;
};

class FitWithinTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitWithinTest, ScalesDownOnlyWhatIsTooLarge) {
    const FitCase& c = GetParam();
    picker::PickedImage image;
    image.bytes = encoded(c.source.width(), c.source.height(), c.format);
    image.fileName = "logo";
    // A made-up type, so the check below notices if the type is worked out again instead of
    // carried over.
    image.mimeType = "image/x-test";
    const QByteArray original = image.bytes;

    picker::PickOptions options{85, c.maxWidth, c.maxHeight};
    picker::PickedImage result = picker::fitWithin(image, options);

    EXPECT_EQ(sizeOf(result.bytes), c.expected);
    EXPECT_EQ(result.bytes != original, c.reencoded);
    // The name and type of the chosen file stay: the format is kept when encoding again.
    EXPECT_EQ(result.fileName, "logo");
    EXPECT_EQ(result.mimeType, "image/x-test");
}

// The stricter limit sets one factor for both sides: 3200x1000 in 1600x1600 is scaled by 0.5 to
// 1600x500, and 1000x4000 by 0.4 to 400x1600. A side equal to its limit still fits and is not
// encoded again.
INSTANTIATE_TEST_SUITE_P(
    Cases, FitWithinTest,
    ::testing::Values(FitCase{"within", {800, 600}, "PNG", 1600, 1600, {800, 600}, false},
                      FitCase{
                          "exactlyAtLimit", {1600, 1600}, "PNG", 1600, 1600, {1600, 1600}, false},
                      FitCase{"tooWide", {3200, 1000}, "PNG", 1600, 1600, {1600, 500}, true},
                      FitCase{"tooTall", {1000, 4000}, "JPEG", 1600, 1600, {400, 1600}, true},
                      FitCase{"onlyWidthLimited", {3000, 3000}, "PNG", 1500, 0, {1500, 1500}, true},
                      FitCase{"noLimits", {2500, 2500}, "PNG", 0, 0, {2500, 2500}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FitWithin, LeavesBytesThatAreNoImageAlone) {
    picker::PickedImage image{QByteArray("not an image at all"), "notes.txt", ""};
    // The limits are tiny, so any readable image of ordinary size would be scaled; unreadable
    // bytes come back unchanged instead of raising an error.
    auto result = picker::fitWithin(image, picker::PickOptions{85, 10, 10});
    EXPECT_EQ(result.bytes, image.bytes);
}

TEST(FitWithin, AppliesTheQualityWhenEncodingAgain) {
    picker::PickedImage image{encoded(2000, 2000, "JPEG", 100), "photo.jpg", "image/jpeg"};
    // Both calls shrink the same source to the same size, so a difference in length can only come
    // from the quality.
    auto low = picker::fitWithin(image, picker::PickOptions{10, 1000, 1000});
    auto high = picker::fitWithin(image, picker::PickOptions{100, 1000, 1000});
    EXPECT_EQ(sizeOf(low.bytes), QSize(1000, 1000));
    EXPECT_LT(low.bytes.size(), high.bytes.size());
}

TEST(LoadImageFile, ReadsNameBytesAndTypeByContent) {
    QTemporaryDir dir;
    // A PNG under a misleading name: the type comes from the content.
    const QString path = dir.filePath("shop.logo");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray bytes = encoded(40, 20, "PNG");
    file.write(bytes);
    // Closing flushes the buffered bytes to disk before the file is read by name.
    file.close();

    // 40x20 lies within the limits, so the loaded bytes must equal the written ones exactly.
    auto image = picker::loadImageFile(path, picker::PickOptions{85, 1600, 1600});
    EXPECT_EQ(image.fileName, "shop.logo");
    EXPECT_EQ(image.bytes, bytes);
    EXPECT_EQ(image.mimeType, "image/png");
}

TEST(LoadImageFile, MissingFileIsAPickerError) {
    QTemporaryDir dir;
    EXPECT_THROW(picker::loadImageFile(dir.filePath("gone.png"), {}), picker::PickerError);
}

// The desktop dialog, driven through the FileDialog object it opens inside a shown window.
class FileDialogPickerTest : public ::testing::Test {
protected:
    // The tests never hand the window to the picker, so it must already be shown when a pick
    // starts.
    void SetUp() override {
        window.resize(900, 600);
        window.show();
    }

    // Starts a pick and waits until its dialog is open.
    QCoro::Task<std::optional<picker::PickedImage>> startPick(QObject** dialog) {
        auto task = picker.pickImage(picker::PickOptions{85, 1600, 1600});
        // A time-out is only recorded here and the pointer may then be null, so callers assert on
        // it before use.
        EXPECT_TRUE(testsupport::waitUntil([&] { return picker.openDialog() != nullptr; }));
        *dialog = picker.openDialog();
        // The task is still waiting for the dialog's answer; the caller must keep it and await it
        // after answering.
        return task;
    }

    // Declared before the picker, so it is destroyed after it.
    QQuickWindow window;
    picker::FileDialogPicker picker;
};

TEST_F(FileDialogPickerTest, OffersOnlyImageFiles) {
    QObject* dialog = nullptr;
    auto task = startPick(&dialog);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->property("nameFilters").toStringList(),
              QStringList{QString::fromLatin1(picker::imageNameFilter())});
    QMetaObject::invokeMethod(dialog, "reject");
    EXPECT_EQ(testsupport::await(std::move(task)), std::nullopt);
    // The picker must let go of the finished dialog, since an open one makes a further pick return
    // nothing.
    EXPECT_EQ(picker.openDialog(), nullptr);
}

TEST_F(FileDialogPickerTest, ReturnsTheChosenFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("brand.png");
    const QByteArray bytes = encoded(64, 64, "PNG");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    QObject* dialog = nullptr;
    auto task = startPick(&dialog);
    ASSERT_NE(dialog, nullptr);
    // Choose the file in Qt Quick's own dialog, as a click on it would.
    dialog->setProperty("currentFolder", QUrl::fromLocalFile(dir.path()));
    QObject* impl = nullptr;
    // The implementation type is private to Qt, so it is found by class name among the window's
    // descendants. This works only with the Qt Quick dialog, not a native one.
    for (QObject* child : window.findChildren<QObject*>()) {
        if (child->inherits("QQuickFileDialogImpl"))
            impl = child;
    }
    ASSERT_NE(impl, nullptr);
    impl->setProperty("selectedFile", QUrl::fromLocalFile(path));
    QMetaObject::invokeMethod(dialog, "accept");
    auto image = testsupport::await(std::move(task));
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->fileName, "brand.png");
    EXPECT_EQ(image->bytes, bytes);
    EXPECT_EQ(image->mimeType, "image/png");
}

TEST_F(FileDialogPickerTest, ASecondPickWhileTheDialogIsOpenGivesNothing) {
    QObject* dialog = nullptr;
    auto first = startPick(&dialog);
    ASSERT_NE(dialog, nullptr);
    // Finishes without an answer from the user, and the first pick must stay pending so that the
    // rejection below still reaches it.
    EXPECT_EQ(testsupport::await(picker.pickImage({})), std::nullopt);
    QMetaObject::invokeMethod(dialog, "reject");
    EXPECT_EQ(testsupport::await(std::move(first)), std::nullopt);
}

}  // namespace
