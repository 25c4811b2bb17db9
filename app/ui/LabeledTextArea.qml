import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Ostrel.App

// The multi-line counterpart of LabeledTextField: the name is the placeholder while the field is
// empty and unfocused, and stands above the text once it is focused or filled. The field is
// `lines` lines tall when empty and grows with its text up to `maximumLines` (0: no bound); a
// longer text scrolls below the name, which stays in sight.
ScrollView {
    id: field

    property string label
    property string hint
    property int lines: 3
    property int maximumLines: 0
    // At most this many characters (0: no bound); a TextArea has no limit of its own.
    property int maximumLength: 0
    property alias text: area.text
    property alias area: area
    property alias readOnly: area.readOnly
    property alias wrapMode: area.wrapMode
    property alias textFormat: area.textFormat

    readonly property bool floated: area.length > 0 || area.activeFocus || area.preeditText.length > 0
    readonly property real framing: area.topPadding + area.bottomPadding

    topPadding: 18
    contentWidth: availableWidth
    implicitHeight: topPadding + Math.max(framing + lines * metrics.lineSpacing,
                                          maximumLines > 0
                                          ? Math.min(area.implicitHeight,
                                                     framing + maximumLines * metrics.lineSpacing)
                                          : area.implicitHeight)
    Accessible.name: label

    // The keyboard goes to the text, not to its frame.
    function forceActiveFocus() {
        area.forceActiveFocus();
    }

    FontMetrics {
        id: metrics
        font: area.font
    }

    TextArea {
        id: area
        placeholderText: field.floated ? field.hint : field.label
        placeholderTextColor: AppTheme.colors.onSurfaceVariant
        wrapMode: TextEdit.Wrap
        Accessible.name: field.label
        onTextChanged: if (field.maximumLength > 0 && length > field.maximumLength)
                           remove(field.maximumLength, length)
    }

    // The name lies on the frame, above the scrolling text; a press on it goes to the text.
    Label {
        objectName: "fieldLabel"
        parent: field
        x: field.leftPadding
        y: 2
        width: field.availableWidth
        visible: field.floated
        text: field.label
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: 12
        color: area.activeFocus ? field.Material.accentColor : AppTheme.colors.onSurfaceVariant
        TapHandler {
            onTapped: area.forceActiveFocus()
        }
    }
}
