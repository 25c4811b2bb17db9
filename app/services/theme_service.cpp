/*
 * Keeps the theme mode as text and the accent colour as an integer in the preferences store, and
 * converts both on the way in and out. Every load or save first awaits the shared store, so
 * nothing is cached here. Missing or unknown values end in a default instead of an error.
 */
#include "services/theme_service.h"

#include <memory>
#include <string>

#include <prefs/preferences.h>

namespace ostrel {

std::string_view ThemeService::themeModeText(ThemeMode mode) {
    switch (mode) {
        case ThemeMode::dark:
            return "dark";
        case ThemeMode::light:
            return "light";
        case ThemeMode::system:
            break;
    }
    // Also reached by a value outside the enum, so a save always writes one of the three texts.
    return "system";
}

ThemeMode ThemeService::themeModeFromText(std::optional<std::string_view> text) {
    // An empty optional equals no text, so nothing stored falls through to system, as does "Dark"
    // with a capital.
    if (text == "dark")
        return ThemeMode::dark;
    if (text == "light")
        return ThemeMode::light;
    return ThemeMode::system;
}

// A stored -12627531, for example, masks to 0xFF3F51B5, the same colour as a stored 4282339765.
ArgbColor ThemeService::accentColorFromStored(std::optional<int64_t> stored) {
    if (!stored)
        return kDefaultAccentColor;
    // A value written as a signed 32-bit number keeps its channels this way too.
    return static_cast<ArgbColor>(static_cast<uint64_t>(*stored) & 0xFFFFFFFFu);
}

QCoro::Task<ThemeMode> ThemeService::loadThemeMode() {
    std::shared_ptr<prefs::Preferences> store = co_await prefs::Preferences::getInstance();
    const std::optional<std::string> text = store->getString(kThemeModeKey);
    ThemeMode mode = ThemeMode::system;
    if (text)
        mode = themeModeFromText(std::string_view(*text));
    co_return mode;
}

QCoro::Task<void> ThemeService::saveThemeMode(ThemeMode mode) {
    std::shared_ptr<prefs::Preferences> store = co_await prefs::Preferences::getInstance();
    auto write = store->setString(std::string(kThemeModeKey), std::string(themeModeText(mode)));
    co_await std::move(write);
}

QCoro::Task<ArgbColor> ThemeService::loadAccentColor() {
    std::shared_ptr<prefs::Preferences> store = co_await prefs::Preferences::getInstance();
    co_return accentColorFromStored(store->getInt(kAccentColorKey));
}

QCoro::Task<void> ThemeService::saveAccentColor(ArgbColor color) {
    std::shared_ptr<prefs::Preferences> store = co_await prefs::Preferences::getInstance();
    // Widening from unsigned keeps the number positive: indigo is stored as 4282339765.
    auto write = store->setInt(std::string(kAccentColorKey), static_cast<int64_t>(color));
    co_await std::move(write);
}

}  // namespace ostrel
