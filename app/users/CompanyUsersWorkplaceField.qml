import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// The workplace of the add and edit dialogs: a list with the company first when the company
// has branches, else a read-only box naming the company.
ColumnLayout {
    id: field

    required property var screen
    property int currentIndex: 0
    // The read-only box's text.
    property string fixedText: screen.companyWorkplaceText

    spacing: 4

    FieldCaption { text: "Workplace" }
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        CompanyUsersIcon {
            name: field.screen.hasBranches ? "store" : "business"
            size: 20
            color: Material.hintTextColor
        }
        ComboBox {
            id: box
            objectName: "workplaceBox"
            Layout.fillWidth: true
            Accessible.name: "Workplace"
            visible: field.screen.hasBranches
            model: field.screen.workplaceLabels
            currentIndex: field.currentIndex
            displayText: currentIndex >= 0 ? currentText : "Select company or branch"
            popup.height: Math.min(220, popup.contentItem.implicitHeight + 16)
            onActivated: index => field.screen.chooseWorkplace(index)
        }
        TextField {
            Layout.fillWidth: true
            visible: !field.screen.hasBranches
            readOnly: true
            Accessible.name: "Workplace"
            text: field.fixedText
        }
    }
}
