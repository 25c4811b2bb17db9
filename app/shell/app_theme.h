#pragma once

// The theme in force below the root, for every view: the colour roles of both brightnesses
// (generated from the accent colour), the active ones, and the shapes and text sizes the
// themes fix. The root writes the accent colour and the brightness; views only read.

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QFont>
#include <QObject>

#include "color_scheme.h"

namespace ostrel {

class AppTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor accentColor READ accentColor WRITE setAccentColor NOTIFY accentColorChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    // The roles of the brightness in force, and those of each brightness.
    Q_PROPERTY(ostrel::ColorScheme* colors READ colors CONSTANT)
    Q_PROPERTY(ostrel::ColorScheme* lightColors READ lightColors CONSTANT)
    Q_PROPERTY(ostrel::ColorScheme* darkColors READ darkColors CONSTANT)
    // Text theme: the light theme takes the dark default's light-coloured text, with the small
    // body and label styles in white at weight 500 (13, 13 and 12 pixels); the dark theme keeps
    // the toolkit's defaults.
    Q_PROPERTY(QColor textColor READ textColor NOTIFY darkChanged)
    // Texts drawn straight on the dashboard's page background (its dark picture, in both
    // themes): titles, empty-list texts and icons, and their quieter second lines.
    Q_PROPERTY(QColor onPageBackground READ onPageBackground NOTIFY darkChanged)
    Q_PROPERTY(QColor onPageBackgroundVariant READ onPageBackgroundVariant NOTIFY darkChanged)
    Q_PROPERTY(QFont bodySmall READ bodySmall NOTIFY darkChanged)
    Q_PROPERTY(QFont labelMedium READ labelMedium NOTIFY darkChanged)
    Q_PROPERTY(QFont labelSmall READ labelSmall NOTIFY darkChanged)
    // Shapes shared by both themes.
    Q_PROPERTY(int cardRadius READ cardRadius CONSTANT)
    Q_PROPERTY(int fieldRadius READ fieldRadius CONSTANT)
    Q_PROPERTY(int focusedBorderWidth READ focusedBorderWidth CONSTANT)
    Q_PROPERTY(int buttonRadius READ buttonRadius CONSTANT)
    Q_PROPERTY(int buttonMinimumHeight READ buttonMinimumHeight CONSTANT)

public:
    explicit AppTheme(QObject* parent = nullptr);

    QColor accentColor() const { return m_accent; }
    void setAccentColor(const QColor& color);
    bool dark() const { return m_dark; }
    void setDark(bool dark);

    ColorScheme* colors() { return &m_active; }
    ColorScheme* lightColors() { return &m_light; }
    ColorScheme* darkColors() { return &m_darkScheme; }

    QColor textColor() const;
    QColor onPageBackground() const { return textColor(); }
    QColor onPageBackgroundVariant() const;
    QFont bodySmall() const;
    QFont labelMedium() const;
    QFont labelSmall() const;

    int cardRadius() const { return 16; }
    int fieldRadius() const { return 12; }
    int focusedBorderWidth() const { return 2; }
    int buttonRadius() const { return 12; }
    int buttonMinimumHeight() const { return 48; }

signals:
    void accentColorChanged();
    void darkChanged();

private:
    QColor m_accent;
    bool m_dark = false;
    ColorScheme m_light;
    ColorScheme m_darkScheme;
    ColorScheme m_active;
};

}  // namespace ostrel
