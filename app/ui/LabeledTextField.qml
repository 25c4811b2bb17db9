import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Controls.Material
import Ostrel.App

// A text field that keeps its name readable once it holds text, as a floating label does (Qt
// 6.4's Material field has none): while empty and unfocused the name is the placeholder; once
// focused or filled it sits small above the text, and the placeholder shows `hint`. A `prefix`
// ("₦ ") stands before the text once the name has floated. Its faint texts take the scheme's
// colour for them: the style's hint colour reads below 3:1.
TextField {
    id: field

    property string label
    property string hint
    property string prefix

    readonly property bool floated: text.length > 0 || activeFocus || preeditText.length > 0

    placeholderText: floated ? hint : label
    placeholderTextColor: AppTheme.colors.onSurfaceVariant
    topPadding: 24
    leftPadding: prefixText.visible ? prefixText.implicitWidth : 0
    Accessible.name: label

    // The name belongs to the field as its placeholder does, and is drawn as one: it is not a
    // text of its own beside the field's accessible name.
    PlaceholderText {
        objectName: "fieldLabel"
        x: 0
        y: 4
        width: field.width
        visible: field.floated
        text: field.label
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.family: field.font.family
        font.pixelSize: 12
        renderType: field.renderType
        color: field.activeFocus ? field.Material.accentColor : AppTheme.colors.onSurfaceVariant
    }

    Label {
        id: prefixText
        x: 0
        y: field.topPadding
        height: field.height - field.topPadding - field.bottomPadding
        visible: field.floated && field.prefix.length > 0
        verticalAlignment: Text.AlignVCenter
        text: field.prefix
        textFormat: Text.PlainText
        font: field.font
        color: AppTheme.colors.onSurfaceVariant
    }
}
