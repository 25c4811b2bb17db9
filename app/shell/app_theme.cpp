/*
 * Keeps three colour schemes in step: one light, one dark and an active one that follows the
 * brightness in force. An accent change reaches all three, while a brightness change touches only
 * the active one. The text colours and fonts are worked out from m_dark on each call and not
 * stored.
 */
#include "app_theme.h"

#include "services/theme_service.h"

namespace ostrel {

namespace {
QFont textStyle(int pixelSize, QFont::Weight weight) {
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}
}  // namespace

AppTheme::AppTheme(QObject* parent)
    : QObject(parent), m_accent(QColor::fromRgba(ThemeService::kDefaultAccentColor)) {
    // Only the dark scheme needs switching; a ColorScheme starts out with light roles.
    m_darkScheme.setDark(true);
    for (ColorScheme* scheme : {&m_light, &m_darkScheme, &m_active})
        scheme->setSeedColor(m_accent);
}

void AppTheme::setAccentColor(const QColor& color) {
    if (color == m_accent)
        return;
    m_accent = color;
    for (ColorScheme* scheme : {&m_light, &m_darkScheme, &m_active})
        scheme->setSeedColor(color);
    // Emitted last, so a slot reading any of the schemes already sees the new accent.
    emit accentColorChanged();
}

void AppTheme::setDark(bool dark) {
    if (dark == m_dark)
        return;
    m_dark = dark;
    m_active.setDark(dark);
    emit darkChanged();
}

QColor AppTheme::textColor() const {
    // Both text themes are light-coloured: the light theme borrows the dark default's.
    return m_dark ? m_darkScheme.onSurface() : QColor(Qt::white);
}

QColor AppTheme::onPageBackgroundVariant() const {
    QColor color = textColor();
    color.setAlphaF(0.78);
    return color;
}

QFont AppTheme::bodySmall() const {
    return m_dark ? textStyle(12, QFont::Normal) : textStyle(13, QFont::Medium);
}

QFont AppTheme::labelMedium() const {
    return m_dark ? textStyle(12, QFont::Medium) : textStyle(13, QFont::Medium);
}

QFont AppTheme::labelSmall() const {
    return m_dark ? textStyle(11, QFont::Medium) : textStyle(12, QFont::Medium);
}

}  // namespace ostrel
