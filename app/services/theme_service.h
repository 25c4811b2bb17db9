#pragma once

// The user's theme mode and accent colour, kept in the local preferences store so that the
// root starts with the last choice. Per machine user: every account that signs in shares them.

#include <cstdint>
#include <optional>
#include <string_view>

#include <qcoro/qcorotask.h>

namespace ostrel {

enum class ThemeMode { system, light, dark };

// A colour as a 32-bit ARGB value: alpha in bits 24-31, red 16-23, green 8-15, blue 0-7.
using ArgbColor = uint32_t;

class ThemeService {
public:
    static constexpr std::string_view kThemeModeKey = "ostrel_theme_mode";
    static constexpr std::string_view kAccentColorKey = "ostrel_accent_color";
    // Indigo of the Material Design palette.
    static constexpr ArgbColor kDefaultAccentColor = 0xFF3F51B5;

    ThemeService() = delete;

    // "dark" and "light" (exactly); anything else, or nothing stored, is system.
    // Fails with the store's error when the preferences cannot be read.
    [[nodiscard]] static QCoro::Task<ThemeMode> loadThemeMode();
    [[nodiscard]] static QCoro::Task<void> saveThemeMode(ThemeMode mode);
    // The stored integer's low 32 bits; nothing stored (or a value that is no integer) is indigo.
    [[nodiscard]] static QCoro::Task<ArgbColor> loadAccentColor();
    [[nodiscard]] static QCoro::Task<void> saveAccentColor(ArgbColor color);

    // The stored text of a mode, and the mode a stored text stands for.
    static std::string_view themeModeText(ThemeMode mode);
    static ThemeMode themeModeFromText(std::optional<std::string_view> text);
    static ArgbColor accentColorFromStored(std::optional<int64_t> stored);
};

}  // namespace ostrel
