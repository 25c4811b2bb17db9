/*
 * Assembles the handles, picker and message function that the sign-in and onboarding operations
 * carry with them. A missing default app does not fail here: the handles stay empty, and the
 * accessors throw once one is needed.
 */
#include "shell_support.h"

#include <QDebug>

#include <stdexcept>

#include <cloud/app.h>
#include <cloud/exception.h>
#include <engine/app_binding.h>
#include <picker/image_picker.h>

#include "transient_messages.h"

namespace ostrel::shell {
namespace {

[[noreturn]] void noApp() {
    throw cloud::Exception(cloud::codes::kNoApp, "The backend has not been started.");
}

// Returns a reference to one static slot, so the setter and hostPicker work on the same pointer.
std::shared_ptr<picker::ImagePicker>& pickerOverride() {
    static std::shared_ptr<picker::ImagePicker> picker;
    return picker;
}

std::shared_ptr<picker::ImagePicker> hostPicker() {
    if (pickerOverride())
        return pickerOverride();
    // Only a logic_error becomes a null picker; an exception of another type reaches the caller of
    // defaultApp.
    try {
        return engine::AppBinding::ensureInitialized().plugin<picker::ImagePicker>(
            "file_selection");
    } catch (const std::logic_error&) {
        return nullptr;  // no UI engine runs (a view loaded on its own)
    }
}

}  // namespace

Services Services::defaultApp() {
    Services services;
    if (cloud::App* app = cloud::App::defaultApp()) {
        services.db = app->firestore();
        services.auth = app->auth();
        services.storage = app->storage();
    }
    services.picker = hostPicker();
    services.showMessage = [](const QString& text) { TransientMessages::instance().show(text); };
    return services;
}

void Services::setDefaultPickerForTesting(std::shared_ptr<picker::ImagePicker> picker) {
    pickerOverride() = std::move(picker);
}

// The reference points into this Services, so it must not be kept longer than the object.
const cloud::Firestore& Services::database() const {
    if (!db)
        noApp();
    return *db;
}

const cloud::Auth& Services::authentication() const {
    if (!auth)
        noApp();
    return *auth;
}

const cloud::Storage& Services::objects() const {
    if (!storage)
        noApp();
    return *storage;
}


}  // namespace ostrel::shell
