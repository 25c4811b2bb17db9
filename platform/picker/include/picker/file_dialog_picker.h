#pragma once

// The desktop image picker: a file dialog limited to image files (QtQuick.Dialogs). Where the
// platform has a native file dialog it is used; otherwise Qt Quick's own dialog covers the
// application's active window, or a window of its own when none is shown.

#include <memory>

#include "picker/image_picker.h"

class QObject;

namespace picker {

class OSTREL_PICKER_EXPORT FileDialogPicker final : public ImagePicker {
public:
    FileDialogPicker();
    ~FileDialogPicker() override;

    // A second pick while the dialog is open gives nullopt at once.
    QCoro::Task<std::optional<PickedImage>> pickImage(PickOptions options) override;

    // The open dialog (the QtQuick.Dialogs FileDialog), or null; for tests.
    QObject* openDialog() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

// The name filter of the dialog.
OSTREL_PICKER_EXPORT const char* imageNameFilter();

OSTREL_PICKER_EXPORT std::shared_ptr<ImagePicker> createFileDialogPicker();

}  // namespace picker
