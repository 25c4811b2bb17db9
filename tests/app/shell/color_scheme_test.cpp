// Colour roles derived from the accent colour.

#include <QSignalSpy>

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "shell/color_scheme.h"

using ostrel::ColorRole;
using ostrel::ColorRoles;
using ostrel::contrastRatio;
using ostrel::deriveColorRoles;
using ostrel::lightnessOf;

namespace {

const QRgb kSeeds[] = {
    0xFF3F51B5,  // indigo, the default
    0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFEB3B, 0xFF009688,
    0xFFE91E63, 0xFF000000, 0xFFFFFFFF, 0xFF808080,  // no hue at all
    0x403F51B5,                                      // translucent
};

// Labels a failure with its seed and scheme. HexArgb keeps the alpha, so the translucent seed
// reads "#403f51b5 light" and is not confused with the opaque "#ff3f51b5 light".
std::string name(QRgb seed, bool dark) {
    return QColor::fromRgba(seed).name(QColor::HexArgb).toStdString() + (dark ? " dark" : " light");
}

// Text and icons in an on-colour must stay legible on their role: WCAG AA for body text.
TEST(ColorSchemeTest, OnColoursContrastWithTheirRolesForEverySeed) {
    // onSurface is paired with the page and with all five container tones, because the same text
    // colour may lie on any of them. A new role that carries text needs its own row here, since
    // nothing derives the pairs from the enum.
    const struct {
        ColorRole on;
        ColorRole background;
    } pairs[] = {
        {ColorRole::onPrimary, ColorRole::primary},
        {ColorRole::onPrimaryContainer, ColorRole::primaryContainer},
        {ColorRole::onSecondary, ColorRole::secondary},
        {ColorRole::onSecondaryContainer, ColorRole::secondaryContainer},
        {ColorRole::onTertiary, ColorRole::tertiary},
        {ColorRole::onTertiaryContainer, ColorRole::tertiaryContainer},
        {ColorRole::onError, ColorRole::error},
        {ColorRole::onErrorContainer, ColorRole::errorContainer},
        {ColorRole::onSurface, ColorRole::surface},
        {ColorRole::onSurfaceVariant, ColorRole::surfaceVariant},
        {ColorRole::onSurface, ColorRole::surfaceContainerLowest},
        {ColorRole::onSurface, ColorRole::surfaceContainerLow},
        {ColorRole::onSurface, ColorRole::surfaceContainer},
        {ColorRole::onSurface, ColorRole::surfaceContainerHigh},
        {ColorRole::onSurface, ColorRole::surfaceContainerHighest},
        {ColorRole::onSurfaceVariant, ColorRole::surfaceContainerHighest},
        {ColorRole::onInverseSurface, ColorRole::inverseSurface},
        {ColorRole::primary, ColorRole::surface},  // primary text and icons on the page
    };
    for (QRgb seed : kSeeds) {
        for (bool dark : {false, true}) {
            const ColorRoles roles = deriveColorRoles(QColor::fromRgba(seed), dark);
            for (const auto& p : pairs) {
                // Non-fatal checks let one run report every failing pair: 11 seeds, 2 schemes and
                // 18 pairs make 396 comparisons. The message gives the role numbers and both
                // colours.
                EXPECT_GE(contrastRatio(roles[p.on], roles[p.background]), 4.5)
                    << name(seed, dark) << " role pair " << int(p.on) << "/" << int(p.background)
                    << ": " << roles[p.on].name().toStdString() << " on "
                    << roles[p.background].name().toStdString();
            }
            // Outlines are not text, but must still be seen against the page.
            EXPECT_GE(contrastRatio(roles[ColorRole::outline], roles[ColorRole::surface]), 3.0)
                << name(seed, dark);
        }
    }
}

TEST(ColorSchemeTest, DarkSchemeIsDarkAndLightSchemeIsLight) {
    for (QRgb seed : kSeeds) {
        const ColorRoles light = deriveColorRoles(QColor::fromRgba(seed), false);
        const ColorRoles dark = deriveColorRoles(QColor::fromRgba(seed), true);
        // The black and white seeds must meet the same bounds as the rest, so the lightness of the
        // page has to follow the scheme and not the seed. A black seed still needs a light page
        // above 90.
        EXPECT_GT(lightnessOf(light[ColorRole::surface]), 90) << name(seed, false);
        EXPECT_LT(lightnessOf(dark[ColorRole::surface]), 15) << name(seed, true);
        EXPECT_LT(lightnessOf(light[ColorRole::onSurface]), 20) << name(seed, false);
        EXPECT_GT(lightnessOf(dark[ColorRole::onSurface]), 80) << name(seed, true);
        // Accents turn lighter on a dark page, containers darker.
        EXPECT_GT(lightnessOf(dark[ColorRole::primary]),
                  lightnessOf(light[ColorRole::primary]) + 30);
        // The margin of 30 demands a clear step between the schemes. If the light container had
        // lightness 90, the dark one would have to be below 60.
        EXPECT_LT(lightnessOf(dark[ColorRole::primaryContainer]),
                  lightnessOf(light[ColorRole::primaryContainer]) - 30);
        // Container tones step away from the page: darker in light, lighter in dark.
        const ColorRole steps[] = {ColorRole::surfaceContainerLowest,
                                   ColorRole::surfaceContainerLow, ColorRole::surfaceContainer,
                                   ColorRole::surfaceContainerHigh,
                                   ColorRole::surfaceContainerHighest};
        // Starts at 1 because each tone is compared with the one before it. The comparison is
        // strict, so two neighbouring tones that round to the same lightness fail as well.
        for (size_t i = 1; i < std::size(steps); ++i) {
            EXPECT_LT(lightnessOf(light[steps[i]]), lightnessOf(light[steps[i - 1]]))
                << name(seed, false) << i;
            EXPECT_GT(lightnessOf(dark[steps[i]]), lightnessOf(dark[steps[i - 1]]))
                << name(seed, true) << i;
        }
    }
}

TEST(ColorSchemeTest, PrimaryKeepsTheSeedsHueAndAGreySeedStaysGrey) {
    for (QRgb seed : {0xFF3F51B5u, 0xFFFF0000u, 0xFF009688u, 0xFFE91E63u}) {
        const QColor color = QColor::fromRgba(seed);
        for (bool dark : {false, true}) {
            const QColor primary = deriveColorRoles(color, dark)[ColorRole::primary];
            // Hue is an angle, so the plain difference is wrong across the 0/360 seam. Hues of 359
            // and 2 differ by 357 here, and the next line turns that into min(357, 3) = 3.
            double delta = std::fabs(ostrel::hueOf(primary) - ostrel::hueOf(color));
            delta = std::min(delta, 360 - delta);
            EXPECT_LT(delta, 4.0) << name(seed, dark) << " gives " << primary.name().toStdString();
            // A nearly grey colour has a hue that means little, so the hue check above counts only
            // if the primary is also clearly coloured.
            EXPECT_GT(ostrel::chromaOf(primary), 20) << name(seed, dark);
        }
    }
    // Black, mid grey and white have no hue to keep, so these seeds are judged by chroma alone.
    // Tertiary is checked too, so that no tint appears in an accent other than primary.
    for (QRgb grey : {0xFF000000u, 0xFF808080u, 0xFFFFFFFFu}) {
        const ColorRoles roles = deriveColorRoles(QColor::fromRgba(grey), false);
        EXPECT_LT(ostrel::chromaOf(roles[ColorRole::primary]), 5) << name(grey, false);
        EXPECT_LT(ostrel::chromaOf(roles[ColorRole::tertiary]), 5) << name(grey, false);
    }
}

TEST(ColorSchemeTest, RolesAreOpaqueAndIgnoreTheSeedsAlpha) {
    const ColorRoles opaque = deriveColorRoles(QColor::fromRgba(0xFF3F51B5), false);
    // Same red, green and blue as the seed above, with alpha 0x40 instead of 0xFF. The whole role
    // sets are compared, so a trace of the alpha in any role would fail.
    EXPECT_EQ(deriveColorRoles(QColor::fromRgba(0x403F51B5), false), opaque);
    // The cast from an index relies on the roles being numbered from 0 without gaps up to
    // kColorRoleCount.
    for (size_t i = 0; i < ostrel::kColorRoleCount; ++i)
        EXPECT_EQ(opaque[ColorRole(i)].alpha(), 255) << i;
    // Keeps the equality above meaningful: a derivation that ignored its seed would pass that
    // check but fail here.
    EXPECT_NE(deriveColorRoles(QColor::fromRgba(0xFFFF0000), false)[ColorRole::primary],
              opaque[ColorRole::primary]);
}

TEST(ColorSchemeTest, QmlSchemeRecomputesOnlyWhenItsInputsChange) {
    ostrel::ColorScheme scheme;
    // The spy's count is never cleared, so the expected values below are running totals: 0, then
    // 1, then 2.
    QSignalSpy roles(&scheme, &ostrel::ColorScheme::rolesChanged);
    // Both setters receive the value a new scheme already has, so neither may emit. This also pins
    // the defaults: changing the default seed or starting dark would raise the count.
    scheme.setSeedColor(QColor::fromRgba(0xFF3F51B5));  // the default seed already
    scheme.setDark(false);
    EXPECT_EQ(roles.count(), 0);

    scheme.setSeedColor(QColor::fromRgba(0xFF009688));
    EXPECT_EQ(roles.count(), 1);
    EXPECT_EQ(scheme.primary(),
              deriveColorRoles(QColor::fromRgba(0xFF009688), false)[ColorRole::primary]);
    scheme.setDark(true);
    EXPECT_EQ(roles.count(), 2);
    // Switching to dark must keep the seed set earlier, so the roles come from 0xFF009688 and not
    // from the default.
    EXPECT_EQ(scheme.roles(), deriveColorRoles(QColor::fromRgba(0xFF009688), true));
}

}  // namespace
