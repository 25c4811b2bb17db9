import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Ostrel.App

// A text field that keeps its name readable once it holds text, as a floating label does (Qt
// 6.4's Material field has none): while empty and unfocused the name is the placeholder; once
// focused or filled it sits small above the text, and the placeholder shows `hint`.
TextField {
    id: field

    property string label
    property string hint

    readonly property bool floated: text.length > 0 || activeFocus || preeditText.length > 0

    placeholderText: floated ? hint : label
    topPadding: 24
    Accessible.name: label

    Label {
        objectName: "fieldLabel"
        x: field.leftPadding
        y: 4
        width: field.availableWidth
        visible: field.floated
        text: field.label
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: 12
        color: field.activeFocus ? field.Material.accentColor : field.placeholderTextColor
    }
}
