/*
 * Keeps a copy of the root's theme mode and accent colour and tells dependents when that copy
 * changes. Both of the root's change signals lead to refresh(), which compares before it stores
 * and emits. Requests go the other way: the change operations are handed to the root and leave the
 * copy alone, so a new value comes back through the root's signals. Pages reach the scope by
 * walking up the chain of parent items.
 */
#include "theme_settings_scope.h"

#include <QDebug>
#include <QQmlEngine>

#include <stdexcept>

#include "async/async.h"

namespace ostrel {

// qmlThemeMode() and onThemeModeChanged() cast between the two enums by number, so reordering
// either one has to stop the build.
static_assert(int(ThemeSettingsScope::System) == int(ThemeMode::system) &&
                  int(ThemeSettingsScope::Light) == int(ThemeMode::light) &&
                  int(ThemeSettingsScope::Dark) == int(ThemeMode::dark),
              "the QML modes mirror ThemeMode");

ThemeSettingsScope* ThemeSettingsScopeLookup::of(QQuickItem* context) const {
    if (ThemeSettingsScope* scope = ThemeSettingsScope::find(context))
        return scope;
    // throwError leaves a JavaScript exception pending but does not unwind C++, so the function
    // still has to return.
    if (QQmlEngine* engine = qmlEngine(parent()))
        engine->throwError(
            QStringLiteral("ThemeSettingsScope.of: no ThemeSettingsScope above this item"));
    return nullptr;
}

ThemeSettingsScope::ThemeSettingsScope(QQuickItem* parent)
    : QQuickItem(parent),
      m_values{ThemeMode::system, QColor::fromRgba(ThemeService::kDefaultAccentColor)} {}

ThemeSettingsScope* ThemeSettingsScope::find(const QQuickItem* context) {
    for (const QQuickItem* item = context; item; item = item->parentItem()) {
        if (auto* scope = qobject_cast<ThemeSettingsScope*>(const_cast<QQuickItem*>(item)))
            return scope;
    }
    return nullptr;
}

ThemeSettingsScope& ThemeSettingsScope::of(const QQuickItem* context) {
    ThemeSettingsScope* scope = find(context);
    if (!scope)
        throw std::logic_error("ThemeSettingsScope::of: no ThemeSettingsScope above this item");
    return *scope;
}

// rgba() ignores how a colour was specified, so red given as HSV equals red given as RGB; QColor's
// own == would call them different.
bool ThemeSettingsScope::updateShouldNotify(const Values& previous, const Values& current) {
    return previous.themeMode != current.themeMode ||
           previous.accentColor.rgba() != current.accentColor.rgba();
}

void ThemeSettingsScope::setRoot(OstrelApp* root) {
    if (root == m_root)
        return;
    if (m_root) {
        disconnect(m_modeConnection);
        disconnect(m_colorConnection);
    }
    m_root = root;
    if (root) {
        m_modeConnection =
            connect(root, &OstrelApp::themeModeChanged, this, &ThemeSettingsScope::refresh);
        m_colorConnection =
            connect(root, &OstrelApp::accentColorChanged, this, &ThemeSettingsScope::refresh);
    }
    emit rootChanged();
    // A new root has sent no signal yet, so its values are fetched here; without a root the last
    // values stay.
    refresh();
}

void ThemeSettingsScope::refresh() {
    if (!m_root)
        return;
    const Values current{m_root->themeMode(), m_root->accentColor()};
    if (!updateShouldNotify(m_values, current))
        return;
    m_values = current;
    emit updated();
}

// A plain function, not a coroutine: a missing root throws at the call, not when the task is
// awaited.
QCoro::Task<void> ThemeSettingsScope::changeThemeMode(ThemeMode mode) {
    if (!m_root)
        throw std::logic_error("ThemeSettingsScope has no root");
    return m_root->changeThemeMode(mode);
}

QCoro::Task<void> ThemeSettingsScope::changeAccentColor(QColor color) {
    if (!m_root)
        throw std::logic_error("ThemeSettingsScope has no root");
    return m_root->changeAccentColor(color);
}

namespace {
void reportStoreFailure(std::exception_ptr error) {
    qWarning().noquote() << "Could not store the theme preference:"
                         << QString::fromStdString(async::describe(error));
}
}  // namespace

void ThemeSettingsScope::onThemeModeChanged(Mode mode) {
    if (!m_root || mode < System || mode > Dark)
        return;
    async::startDetached(m_root->changeThemeMode(static_cast<ThemeMode>(mode)), reportStoreFailure);
}

void ThemeSettingsScope::onAccentColorChanged(const QColor& color) {
    if (!m_root || !color.isValid())
        return;
    async::startDetached(m_root->changeAccentColor(color), reportStoreFailure);
}

// The attachee becomes the lookup's parent, which frees it and leads of() to the engine.
ThemeSettingsScopeLookup* ThemeSettingsScope::qmlAttachedProperties(QObject* object) {
    return new ThemeSettingsScopeLookup(object);
}

}  // namespace ostrel
