#pragma once

// Colour roles of the light and dark themes, derived from one seed colour.
//
// Qt 6.4's Material style knows only primary, accent, background and foreground, so the
// remaining roles (containers, surfaces, outlines, ...) are computed here. The method is a
// small tonal palette in CIE L*C*h (CIELAB in polar form): a role is a palette (a hue and a
// chroma) at a tone, and the tone is the CIELAB lightness L* (0 black .. 100 white). A colour
// is made by keeping L* and the hue and lowering the chroma until it fits in sRGB. Because
// relative luminance depends on L* alone, the contrast between two roles follows from their
// tones whatever the seed: tones 40 apart give at least 3:1, 50 apart at least 4.5:1.
//
// Palettes: primary takes the seed's hue with at least chroma 48 (a nearly grey seed stays
// grey); secondary the same hue at chroma 16; tertiary the hue turned by 60 degrees at 24;
// neutral and neutral variant the hue at 4 and 8; error a fixed red.

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>

#include <array>
#include <cstddef>

namespace ostrel {

enum class ColorRole {
    primary,
    onPrimary,
    primaryContainer,
    onPrimaryContainer,
    secondary,
    onSecondary,
    secondaryContainer,
    onSecondaryContainer,
    tertiary,
    onTertiary,
    tertiaryContainer,
    onTertiaryContainer,
    error,
    onError,
    errorContainer,
    onErrorContainer,
    surface,
    onSurface,
    surfaceVariant,
    onSurfaceVariant,
    surfaceContainerLowest,
    surfaceContainerLow,
    surfaceContainer,
    surfaceContainerHigh,
    surfaceContainerHighest,
    outline,
    outlineVariant,
    inverseSurface,
    onInverseSurface,
    inversePrimary,
    shadow,
    scrim,
};
inline constexpr std::size_t kColorRoleCount = std::size_t(ColorRole::scrim) + 1;

class ColorRoles {
public:
    QColor operator[](ColorRole role) const { return m_colors[std::size_t(role)]; }
    QColor& operator[](ColorRole role) { return m_colors[std::size_t(role)]; }
    bool operator==(const ColorRoles&) const = default;

private:
    std::array<QColor, kColorRoleCount> m_colors;
};

ColorRoles deriveColorRoles(QColor seed, bool dark);

// The colour at CIELAB lightness `tone` with the given hue (degrees) and at most `chroma`.
QColor toneColor(double hueDegrees, double chroma, double tone);
// CIELAB lightness L* (0..100) and chroma of an sRGB colour; the hue in degrees.
double lightnessOf(QColor color);
double chromaOf(QColor color);
double hueOf(QColor color);
// WCAG contrast ratio (1..21) of two opaque colours.
double contrastRatio(QColor a, QColor b);

// The roles of one brightness for QML, recomputed when the seed or the brightness changes.
class ColorScheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor seedColor READ seedColor WRITE setSeedColor NOTIFY seedColorChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    Q_PROPERTY(QColor primary READ primary NOTIFY rolesChanged)
    Q_PROPERTY(QColor onPrimary READ onPrimary NOTIFY rolesChanged)
    Q_PROPERTY(QColor primaryContainer READ primaryContainer NOTIFY rolesChanged)
    Q_PROPERTY(QColor onPrimaryContainer READ onPrimaryContainer NOTIFY rolesChanged)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY rolesChanged)
    Q_PROPERTY(QColor onSecondary READ onSecondary NOTIFY rolesChanged)
    Q_PROPERTY(QColor secondaryContainer READ secondaryContainer NOTIFY rolesChanged)
    Q_PROPERTY(QColor onSecondaryContainer READ onSecondaryContainer NOTIFY rolesChanged)
    Q_PROPERTY(QColor tertiary READ tertiary NOTIFY rolesChanged)
    Q_PROPERTY(QColor onTertiary READ onTertiary NOTIFY rolesChanged)
    Q_PROPERTY(QColor tertiaryContainer READ tertiaryContainer NOTIFY rolesChanged)
    Q_PROPERTY(QColor onTertiaryContainer READ onTertiaryContainer NOTIFY rolesChanged)
    Q_PROPERTY(QColor error READ error NOTIFY rolesChanged)
    Q_PROPERTY(QColor onError READ onError NOTIFY rolesChanged)
    Q_PROPERTY(QColor errorContainer READ errorContainer NOTIFY rolesChanged)
    Q_PROPERTY(QColor onErrorContainer READ onErrorContainer NOTIFY rolesChanged)
    Q_PROPERTY(QColor surface READ surface NOTIFY rolesChanged)
    Q_PROPERTY(QColor onSurface READ onSurface NOTIFY rolesChanged)
    Q_PROPERTY(QColor surfaceVariant READ surfaceVariant NOTIFY rolesChanged)
    Q_PROPERTY(QColor onSurfaceVariant READ onSurfaceVariant NOTIFY rolesChanged)
    Q_PROPERTY(QColor surfaceContainerLowest READ surfaceContainerLowest NOTIFY rolesChanged)
    Q_PROPERTY(QColor surfaceContainerLow READ surfaceContainerLow NOTIFY rolesChanged)
    Q_PROPERTY(QColor surfaceContainer READ surfaceContainer NOTIFY rolesChanged)
    Q_PROPERTY(QColor surfaceContainerHigh READ surfaceContainerHigh NOTIFY rolesChanged)
    Q_PROPERTY(QColor surfaceContainerHighest READ surfaceContainerHighest NOTIFY rolesChanged)
    Q_PROPERTY(QColor outline READ outline NOTIFY rolesChanged)
    Q_PROPERTY(QColor outlineVariant READ outlineVariant NOTIFY rolesChanged)
    Q_PROPERTY(QColor inverseSurface READ inverseSurface NOTIFY rolesChanged)
    Q_PROPERTY(QColor onInverseSurface READ onInverseSurface NOTIFY rolesChanged)
    Q_PROPERTY(QColor inversePrimary READ inversePrimary NOTIFY rolesChanged)
    Q_PROPERTY(QColor shadow READ shadow NOTIFY rolesChanged)
    Q_PROPERTY(QColor scrim READ scrim NOTIFY rolesChanged)

public:
    explicit ColorScheme(QObject* parent = nullptr);

    QColor seedColor() const { return m_seed; }
    void setSeedColor(const QColor& seed);
    bool dark() const { return m_dark; }
    void setDark(bool dark);

    const ColorRoles& roles() const { return m_roles; }
    QColor role(ColorRole role) const { return m_roles[role]; }

#define OSTREL_ROLE_GETTER(name)         \
    QColor name() const {                \
        return m_roles[ColorRole::name]; \
    }
    OSTREL_ROLE_GETTER(primary)
    OSTREL_ROLE_GETTER(onPrimary)
    OSTREL_ROLE_GETTER(primaryContainer)
    OSTREL_ROLE_GETTER(onPrimaryContainer)
    OSTREL_ROLE_GETTER(secondary)
    OSTREL_ROLE_GETTER(onSecondary)
    OSTREL_ROLE_GETTER(secondaryContainer)
    OSTREL_ROLE_GETTER(onSecondaryContainer)
    OSTREL_ROLE_GETTER(tertiary)
    OSTREL_ROLE_GETTER(onTertiary)
    OSTREL_ROLE_GETTER(tertiaryContainer)
    OSTREL_ROLE_GETTER(onTertiaryContainer)
    OSTREL_ROLE_GETTER(error)
    OSTREL_ROLE_GETTER(onError)
    OSTREL_ROLE_GETTER(errorContainer)
    OSTREL_ROLE_GETTER(onErrorContainer)
    OSTREL_ROLE_GETTER(surface)
    OSTREL_ROLE_GETTER(onSurface)
    OSTREL_ROLE_GETTER(surfaceVariant)
    OSTREL_ROLE_GETTER(onSurfaceVariant)
    OSTREL_ROLE_GETTER(surfaceContainerLowest)
    OSTREL_ROLE_GETTER(surfaceContainerLow)
    OSTREL_ROLE_GETTER(surfaceContainer)
    OSTREL_ROLE_GETTER(surfaceContainerHigh)
    OSTREL_ROLE_GETTER(surfaceContainerHighest)
    OSTREL_ROLE_GETTER(outline)
    OSTREL_ROLE_GETTER(outlineVariant)
    OSTREL_ROLE_GETTER(inverseSurface)
    OSTREL_ROLE_GETTER(onInverseSurface)
    OSTREL_ROLE_GETTER(inversePrimary)
    OSTREL_ROLE_GETTER(shadow)
    OSTREL_ROLE_GETTER(scrim)
#undef OSTREL_ROLE_GETTER

signals:
    void seedColorChanged();
    void darkChanged();
    void rolesChanged();

private:
    void recompute();

    QColor m_seed;
    bool m_dark = false;
    ColorRoles m_roles;
};

}  // namespace ostrel
