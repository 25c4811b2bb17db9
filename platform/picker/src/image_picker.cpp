/*
 * Turns a file on disk into a picked image with its bytes, bare file name and, when recognised,
 * MIME type, scaled down to the limits in the options. loadImageFile does the reading and ends in
 * fitWithin, which works on the bytes alone. A read failure throws PickerError, while an image
 * that cannot be decoded or re-encoded comes back with the bytes it had.
 */
#include "picker/image_picker.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeDatabase>

#include <algorithm>
#include <climits>

namespace picker {

PickerError::PickerError(const std::string& message) : std::runtime_error(message) {}
PickerError::~PickerError() = default;

ImagePicker::~ImagePicker() = default;

PickedImage fitWithin(PickedImage image, const PickOptions& options) {
    // A limit of zero or less means no limit.
    const int maxWidth = options.maxWidth > 0 ? options.maxWidth : INT_MAX;
    const int maxHeight = options.maxHeight > 0 ? options.maxHeight : INT_MAX;
    QBuffer input(&image.bytes);
    input.open(QIODevice::ReadOnly);
    QImageReader reader(&input);
    const QByteArray format = reader.format();
    const QSize size = reader.size();
    if (format.isEmpty() || !size.isValid())
        return image;
    if (size.width() <= maxWidth && size.height() <= maxHeight)
        return image;
    // The result must be written in the format it came in, because mimeType and fileName are not
    // updated here.
    if (!QImageWriter::supportedImageFormats().contains(format))
        return image;
    QImage decoded = reader.read();
    if (decoded.isNull())
        return image;

    // The box never exceeds the image, so this cannot enlarge: 4000x500 with maxWidth 1000 and no
    // maxHeight gives a 1000x500 box and a 1000x125 result.
    const QImage scaled =
        decoded.scaled(std::min(size.width(), maxWidth), std::min(size.height(), maxHeight),
                       Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray encoded;
    QBuffer output(&encoded);
    output.open(QIODevice::WriteOnly);
    QImageWriter writer(&output, format);
    writer.setQuality(std::clamp(options.imageQuality, 0, 100));
    if (!writer.write(scaled))
        return image;
    image.bytes = std::move(encoded);
    return image;
}

PickedImage loadImageFile(const QString& path, const PickOptions& options) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PickerError("The file \"" + path.toStdString() +
                          "\" could not be read: " + file.errorString().toStdString());
    PickedImage image;
    image.bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw PickerError("The file \"" + path.toStdString() +
                          "\" could not be read: " + file.errorString().toStdString());
    image.fileName = QFileInfo(path).fileName().toStdString();
    const QMimeType mime = QMimeDatabase().mimeTypeForFileNameAndData(path, image.bytes);
    if (mime.isValid() && !mime.isDefault())
        image.mimeType = mime.name().toStdString();
    return fitWithin(std::move(image), options);
}

}  // namespace picker
