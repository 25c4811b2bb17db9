#pragma once

// Lets the user choose one image. The caller gets the file's bytes, its name and (where known)
// its MIME type, or nothing when the user cancels.

#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>
#include <string>

#include <qcoro/qcorotask.h>

#include "picker/picker_export.h"

namespace picker {

// What the caller asks of the image; a picker may apply it (the desktop picker does, see
// fitWithin).
struct PickOptions {
    int imageQuality = 100;  // 0-100, used when the image is encoded again
    int maxWidth = 0;        // 0: no limit
    int maxHeight = 0;       // 0: no limit
};

struct PickedImage {
    QByteArray bytes;
    // The file's name as the platform reports it; on some platforms a whole path.
    std::string fileName;
    // Empty when the picker cannot tell.
    std::string mimeType;
};

// A chosen file could not be read, or the dialog could not be shown.
class OSTREL_PICKER_EXPORT PickerError : public std::runtime_error {
public:
    explicit PickerError(const std::string& message);
    ~PickerError() override;
};

// Used on the UI thread only; the result arrives on its event loop, never inline.
class OSTREL_PICKER_EXPORT ImagePicker {
public:
    ImagePicker() = default;
    ImagePicker(const ImagePicker&) = delete;
    ImagePicker& operator=(const ImagePicker&) = delete;
    virtual ~ImagePicker();

    // One image, or nullopt when the user cancelled. Throws PickerError.
    [[nodiscard]] virtual QCoro::Task<std::optional<PickedImage>> pickImage(
        PickOptions options) = 0;
};

// Scales an image larger than the maximum size down to fit it (keeping its proportions) and
// encodes it again in its own format at the requested quality. An image within the limits, or
// bytes that are no image Qt can decode and write, come back unchanged: re-encoding without
// need would only lose quality.
OSTREL_PICKER_EXPORT PickedImage fitWithin(PickedImage image, const PickOptions& options);

// Reads the file at `path` (its name, bytes and MIME type by content) and applies fitWithin.
// Throws PickerError when the file cannot be read.
OSTREL_PICKER_EXPORT PickedImage loadImageFile(const QString& path, const PickOptions& options);

}  // namespace picker
