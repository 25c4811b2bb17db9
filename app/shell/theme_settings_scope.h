#pragma once

// The scope the root places over its home page: it hands the theme mode, the accent colour
// and the operations that change them to every page beneath it. A page finds it with
// ThemeSettingsScope::of(item) (in QML: ThemeSettingsScope.of(item)); pages and dialogs pushed
// above the home page are not beneath it, so they look it up before they open.

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQuickItem>

#include <qcoro/qcorotask.h>

#include "ostrel_app.h"
#include "services/theme_service.h"

namespace ostrel {

class ThemeSettingsScope;

// ThemeSettingsScope's attached object: the lookup from QML.
class ThemeSettingsScopeLookup : public QObject {
    Q_OBJECT
    QML_ANONYMOUS

public:
    explicit ThemeSettingsScopeLookup(QObject* attachee) : QObject(attachee) {}
    // The nearest scope above `context`; a JavaScript error when there is none.
    Q_INVOKABLE ostrel::ThemeSettingsScope* of(QQuickItem* context) const;
};

class ThemeSettingsScope : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    QML_ATTACHED(ostrel::ThemeSettingsScopeLookup)
    // The root whose state the scope hands down (set once by the root).
    Q_PROPERTY(ostrel::OstrelApp* root READ root WRITE setRoot NOTIFY rootChanged)
    Q_PROPERTY(Mode themeMode READ qmlThemeMode NOTIFY updated)
    Q_PROPERTY(QColor accentColor READ accentColor NOTIFY updated)

public:
    // The theme modes for QML, in the order of ostrel::ThemeMode.
    enum Mode { System, Light, Dark };
    Q_ENUM(Mode)

    explicit ThemeSettingsScope(QQuickItem* parent = nullptr);

    // The nearest scope above `context` (or `context` itself). Absence is a program error:
    // throws std::logic_error.
    static ThemeSettingsScope& of(const QQuickItem* context);
    static ThemeSettingsScope* find(const QQuickItem* context);

    // Whether pages that depend on the scope must update: the mode or the colour differs.
    struct Values {
        ThemeMode themeMode = ThemeMode::system;
        QColor accentColor;
    };
    static bool updateShouldNotify(const Values& previous, const Values& current);

    OstrelApp* root() const { return m_root; }
    void setRoot(OstrelApp* root);

    ThemeMode themeMode() const { return m_values.themeMode; }
    QColor accentColor() const { return m_values.accentColor; }

    // The scope's two operations, those of the root: the change applies at once; the task
    // completes when it is stored and fails with the store's error.
    [[nodiscard]] QCoro::Task<void> changeThemeMode(ThemeMode mode);
    [[nodiscard]] QCoro::Task<void> changeAccentColor(QColor color);
    // The same operations for QML, which cannot await: a failure to store is logged, and the
    // change stays in force for this run.
    Q_INVOKABLE void onThemeModeChanged(ostrel::ThemeSettingsScope::Mode mode);
    Q_INVOKABLE void onAccentColorChanged(const QColor& color);

    static ThemeSettingsScopeLookup* qmlAttachedProperties(QObject* object);

signals:
    void rootChanged();
    // The mode or the colour changed (never for a change to the same values).
    void updated();

private:
    Mode qmlThemeMode() const { return static_cast<Mode>(m_values.themeMode); }
    void refresh();

    QPointer<OstrelApp> m_root;
    Values m_values;
    QMetaObject::Connection m_modeConnection;
    QMetaObject::Connection m_colorConnection;
};

}  // namespace ostrel
