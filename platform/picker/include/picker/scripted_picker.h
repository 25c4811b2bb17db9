#pragma once

// A picker driven by a test: each pick takes the next scripted outcome (an image, a cancel or
// an error; a cancel when nothing is scripted) and records the options it was asked with. A
// held pick waits until the test releases it.

#include <deque>
#include <variant>
#include <vector>

#include "async/async.h"
#include "picker/image_picker.h"

namespace picker {

class OSTREL_PICKER_EXPORT ScriptedImagePicker final : public ImagePicker {
public:
    ScriptedImagePicker();
    ~ScriptedImagePicker() override;

    QCoro::Task<std::optional<PickedImage>> pickImage(PickOptions options) override;

    void enqueueImage(PickedImage image);
    void enqueueCancel();
    void enqueueError(std::string message);

    // Picks from now on wait, after recording their options, until release().
    void hold();
    // Lets the waiting picks go on and stops holding.
    void release();

    int pickCount() const { return static_cast<int>(m_requests.size()); }
    const std::vector<PickOptions>& requests() const { return m_requests; }
    // Picks started and not yet finished.
    int openCount() const { return m_open; }

private:
    struct Cancel {};
    struct Error {
        std::string message;
    };
    using Outcome = std::variant<PickedImage, Cancel, Error>;

    std::deque<Outcome> m_outcomes;
    std::vector<PickOptions> m_requests;
    std::vector<async::Signal> m_held;
    bool m_holding = false;
    int m_open = 0;
};

}  // namespace picker
