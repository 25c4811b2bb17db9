/*
 * Derives a full set of interface colours from one seed colour. The seed is taken to CIELAB and
 * split into hue and chroma; a few palettes vary these, and each role picks a lightness (tone)
 * from its palette for light or dark use. toneColor() turns hue, chroma and tone back into sRGB,
 * lowering the chroma where the screen cannot show it. ColorScheme caches the result and signals
 * when it changes.
 */
#include "color_scheme.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ostrel {

namespace {

// sRGB with the D65 white point, as CSS and WCAG define it.
constexpr double kWhiteX = 0.95047;
constexpr double kWhiteY = 1.0;
constexpr double kWhiteZ = 1.08883;

// Undoes the sRGB transfer curve for a channel from 0 to 1; luminance and the XYZ matrices below
// need linear light.
double toLinear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}
double fromLinear(double linear) {
    return linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
}

// A straight line replaces the cube root near zero, where the root's slope grows without bound.
// Both branches give 6/29 at t = (6/29)^3, so the curve has no jump.
double labF(double t) {
    constexpr double delta = 6.0 / 29.0;
    return t > delta * delta * delta ? std::cbrt(t) : t / (3 * delta * delta) + 4.0 / 29.0;
}
double labFInverse(double t) {
    constexpr double delta = 6.0 / 29.0;
    return t > delta ? t * t * t : 3 * delta * delta * (t - 4.0 / 29.0);
}

struct Lab {
    double l, a, b;
};

double relativeLuminance(QColor c) {
    return 0.2126 * toLinear(c.redF()) + 0.7152 * toLinear(c.greenF()) +
           0.0722 * toLinear(c.blueF());
}

Lab labOf(QColor c) {
    const double r = toLinear(c.redF()), g = toLinear(c.greenF()), b = toLinear(c.blueF());
    const double x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b;
    // Dividing by the white point makes white come out as l = 100 with a and b at practically 0.
    const double fx = labF(x / kWhiteX), fy = labF(y / kWhiteY), fz = labF(z / kWhiteZ);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

// Linear sRGB of a CIELAB colour; false when it lies outside the sRGB gamut.
bool linearRgbOf(const Lab& lab, double rgb[3]) {
    // Runs labOf() backwards, with the inverse matrix. `rgb` is filled even when the result is
    // false.
    const double fy = (lab.l + 16) / 116;
    const double fx = fy + lab.a / 500;
    const double fz = fy - lab.b / 200;
    const double x = kWhiteX * labFInverse(fx);
    const double y = kWhiteY * labFInverse(fy);
    const double z = kWhiteZ * labFInverse(fz);
    rgb[0] = 3.2404542 * x - 1.5371385 * y - 0.4985314 * z;
    rgb[1] = -0.9692660 * x + 1.8760108 * y + 0.0415560 * z;
    rgb[2] = 0.0556434 * x - 0.2040259 * y + 1.0572252 * z;
    // Absorbs rounding, which can push a valid white or black just past 0 or 1; colorOf() clamps
    // the excess away.
    constexpr double slack = 1e-7;
    for (int i = 0; i < 3; ++i) {
        if (rgb[i] < -slack || rgb[i] > 1 + slack)
            return false;
    }
    return true;
}

// Rounded to 8 bits a channel, as every colour the views use is.
QColor colorOf(const double linear[3]) {
    auto channel = [](double v) {
        return int(std::lround(255 * std::clamp(fromLinear(std::clamp(v, 0.0, 1.0)), 0.0, 1.0)));
    };
    return QColor(channel(linear[0]), channel(linear[1]), channel(linear[2]));
}

Lab polar(double hueDegrees, double chroma, double tone) {
    const double h = hueDegrees * std::numbers::pi / 180.0;
    return {tone, chroma * std::cos(h), chroma * std::sin(h)};
}

struct Palette {
    double hue;
    double chroma;
    QColor at(double tone) const { return toneColor(hue, chroma, tone); }
};

// Material Design's error red (its tone 40).
constexpr QRgb kErrorSeed = 0xFFB3261E;

struct RoleTone {
    ColorRole role;
    int palette;  // index into the palettes below
    double light;
    double dark;
};

// These values index palettes[] in deriveColorRoles(), so both must keep the same order.
enum { kPrimary, kSecondary, kTertiary, kNeutral, kNeutralVariant, kError };

// The tones of each role in the light and in the dark scheme.
constexpr RoleTone kRoleTones[] = {
    {ColorRole::primary, kPrimary, 40, 80},
    {ColorRole::onPrimary, kPrimary, 100, 20},
    {ColorRole::primaryContainer, kPrimary, 90, 30},
    {ColorRole::onPrimaryContainer, kPrimary, 10, 90},
    {ColorRole::secondary, kSecondary, 40, 80},
    {ColorRole::onSecondary, kSecondary, 100, 20},
    {ColorRole::secondaryContainer, kSecondary, 90, 30},
    {ColorRole::onSecondaryContainer, kSecondary, 10, 90},
    {ColorRole::tertiary, kTertiary, 40, 80},
    {ColorRole::onTertiary, kTertiary, 100, 20},
    {ColorRole::tertiaryContainer, kTertiary, 90, 30},
    {ColorRole::onTertiaryContainer, kTertiary, 10, 90},
    {ColorRole::error, kError, 40, 80},
    {ColorRole::onError, kError, 100, 20},
    {ColorRole::errorContainer, kError, 90, 30},
    {ColorRole::onErrorContainer, kError, 10, 90},
    {ColorRole::surface, kNeutral, 98, 6},
    {ColorRole::onSurface, kNeutral, 10, 90},
    {ColorRole::surfaceVariant, kNeutralVariant, 90, 30},
    {ColorRole::onSurfaceVariant, kNeutralVariant, 30, 80},
    {ColorRole::surfaceContainerLowest, kNeutral, 100, 4},
    {ColorRole::surfaceContainerLow, kNeutral, 96, 10},
    {ColorRole::surfaceContainer, kNeutral, 94, 12},
    {ColorRole::surfaceContainerHigh, kNeutral, 92, 17},
    {ColorRole::surfaceContainerHighest, kNeutral, 90, 22},
    {ColorRole::outline, kNeutralVariant, 50, 60},
    {ColorRole::outlineVariant, kNeutralVariant, 80, 30},
    {ColorRole::inverseSurface, kNeutral, 20, 90},
    {ColorRole::onInverseSurface, kNeutral, 95, 20},
    {ColorRole::inversePrimary, kPrimary, 80, 40},
    {ColorRole::shadow, kNeutral, 0, 0},
    {ColorRole::scrim, kNeutral, 0, 0},
};
// A new role without a row stops the build. Only the number of rows is checked, so each role must
// be listed exactly once.
static_assert(std::size(kRoleTones) == kColorRoleCount, "every role needs its tones");

}  // namespace

double lightnessOf(QColor color) {
    return labOf(color.toRgb()).l;
}

double chromaOf(QColor color) {
    const Lab lab = labOf(color.toRgb());
    return std::hypot(lab.a, lab.b);
}

double hueOf(QColor color) {
    const Lab lab = labOf(color.toRgb());
    // atan2 gives -180 to 180 degrees; negative angles are moved up a turn, so -90 becomes 270.
    const double h = std::atan2(lab.b, lab.a) * 180.0 / std::numbers::pi;
    return h < 0 ? h + 360 : h;
}

double contrastRatio(QColor a, QColor b) {
    // Independent of argument order. Black on white gives 1.05 / 0.05 = 21, equal colours give 1.
    const double la = relativeLuminance(a.toRgb()), lb = relativeLuminance(b.toRgb());
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor toneColor(double hueDegrees, double chroma, double tone) {
    tone = std::clamp(tone, 0.0, 100.0);
    double rgb[3];
    if (linearRgbOf(polar(hueDegrees, chroma, tone), rgb))
        return colorOf(rgb);
    // Greys are always inside the gamut: search the largest chroma that still fits.
    double inside = 0, outside = chroma;
    // Keeps `inside` displayable and `outside` not, halving the gap each time; from chroma 48,
    // thirty rounds leave less than 0.0000001.
    for (int i = 0; i < 30; ++i) {
        const double mid = (inside + outside) / 2;
        if (linearRgbOf(polar(hueDegrees, mid, tone), rgb)) {
            inside = mid;
        } else {
            outside = mid;
        }
    }
    // Needed because the last probe may have failed and left an out-of-gamut colour in `rgb`.
    linearRgbOf(polar(hueDegrees, inside, tone), rgb);
    return colorOf(rgb);
}

ColorRoles deriveColorRoles(QColor seed, bool dark) {
    // An invalid seed falls back to the same colour the ColorScheme constructor starts with.
    seed = seed.isValid() ? seed.toRgb() : QColor(0xFF3F51B5);
    const double hue = hueOf(seed);
    const double chroma = chromaOf(seed);
    // A nearly grey seed gives a grey scheme instead of an arbitrary hue at full strength.
    const double primaryChroma = chroma < 5 ? chroma : std::max(chroma, 48.0);
    const QColor errorSeed = QColor::fromRgba(kErrorSeed);
    // In the order of the palette enum. A seed of chroma 30 is raised to 48 and gives 48, 16, 24,
    // 4 and 8; one of chroma 3 gives 3 in all five. The tertiary hue wraps, so 330 becomes 30. The
    // error palette ignores the seed.
    const Palette palettes[] = {
        {hue, primaryChroma},
        {hue, std::min(primaryChroma, 16.0)},
        {std::fmod(hue + 60, 360), std::min(primaryChroma, 24.0)},
        {hue, std::min(primaryChroma, 4.0)},
        {hue, std::min(primaryChroma, 8.0)},
        {hueOf(errorSeed), chromaOf(errorSeed)},
    };
    ColorRoles roles;
    for (const RoleTone& entry : kRoleTones)
        roles[entry.role] = palettes[entry.palette].at(dark ? entry.dark : entry.light);
    return roles;
}

ColorScheme::ColorScheme(QObject* parent)
    : QObject(parent), m_seed(QColor(0xFF3F51B5)), m_roles(deriveColorRoles(m_seed, false)) {}

void ColorScheme::setSeedColor(const QColor& seed) {
    if (seed == m_seed)
        return;
    m_seed = seed;
    // Sent before the roles are rebuilt: a slot on this signal still reads the old ones, and
    // rolesChanged() follows once the new ones are stored.
    emit seedColorChanged();
    recompute();
}

void ColorScheme::setDark(bool dark) {
    if (dark == m_dark)
        return;
    m_dark = dark;
    emit darkChanged();
    recompute();
}

// Compares the finished roles, so an input change that leads to identical colours causes no
// repaint through rolesChanged().
void ColorScheme::recompute() {
    ColorRoles roles = deriveColorRoles(m_seed, m_dark);
    if (roles == m_roles)
        return;
    m_roles = roles;
    emit rolesChanged();
}

}  // namespace ostrel
