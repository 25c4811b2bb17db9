/*
 * Plays back queued outcomes to pickImage callers. Each call is recorded at once, waits a tick
 * and, while holding is on, until release(); then it takes the front outcome and returns the
 * image, throws the error or returns nothing.
 */
#include "picker/scripted_picker.h"

namespace picker {

ScriptedImagePicker::ScriptedImagePicker() = default;
ScriptedImagePicker::~ScriptedImagePicker() = default;

void ScriptedImagePicker::enqueueImage(PickedImage image) {
    m_outcomes.emplace_back(std::move(image));
}

void ScriptedImagePicker::enqueueCancel() {
    m_outcomes.emplace_back(Cancel{});
}

void ScriptedImagePicker::enqueueError(std::string message) {
    m_outcomes.emplace_back(Error{std::move(message)});
}

void ScriptedImagePicker::hold() {
    m_holding = true;
}

void ScriptedImagePicker::release() {
    m_holding = false;
    // Emptied before resolving, so that a pick parked during the loop joins a fresh list instead
    // of the one being walked.
    auto held = std::move(m_held);
    m_held.clear();
    for (auto& signal : held)
        signal.resolve(async::Done{});
}

QCoro::Task<std::optional<PickedImage>> ScriptedImagePicker::pickImage(PickOptions options) {
    m_requests.push_back(options);
    ++m_open;
    co_await async::nextTick();
    if (m_holding) {
        async::Signal signal;
        m_held.push_back(signal);
        co_await signal;
    }
    --m_open;
    // Looked at only after any hold, so an outcome queued meanwhile still counts; an empty queue
    // acts like a cancel.
    if (m_outcomes.empty())
        co_return std::nullopt;
    Outcome outcome = std::move(m_outcomes.front());
    m_outcomes.pop_front();
    if (auto* error = std::get_if<Error>(&outcome))
        throw PickerError(error->message);
    if (auto* image = std::get_if<PickedImage>(&outcome))
        co_return std::move(*image);
    co_return std::nullopt;
}

}  // namespace picker
