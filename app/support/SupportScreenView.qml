import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// The company's support requests: counts, the list, "New Request". The form and a request's
// conversation are pushed on the view's own stack. Fills its parent and owns its screen object;
// the back arrow of the list asks the host to close the view (closeRequested).
Item {
    id: view

    property string companyId
    property string companyName
    // The screen object, for the code that hosts the view.
    readonly property alias screen: support
    readonly property alias stack: stack
    signal closeRequested()

    // A page stack sizes the pages it holds.
    anchors.fill: StackView.view ? undefined : parent

    CompanySupportScreen {
        id: support
        companyId: view.companyId
        companyName: view.companyName
    }

    function openRequest(card) {
        stack.push(detailsPage, { requestId: card.id, request: card.request });
    }
    function newRequest() {
        stack.push(createPage, { companyId: view.companyId, companyName: view.companyName });
    }

    Component {
        id: createPage
        SupportCreateRequestView {
            onCloseRequested: stack.pop()
        }
    }
    Component {
        id: detailsPage
        SupportRequestDetailsView {
            onCloseRequested: stack.pop()
        }
    }

    StackView {
        id: stack
        anchors.fill: parent
        initialItem: listPage
    }

    Component {
        id: listPage
        Page {
            header: SupportTitleBar {
                title: support.texts.title
                onBackRequested: view.closeRequested()
            }

            BusyIndicator {
                anchors.centerIn: parent
                running: support.listState === "waiting"
                visible: running
            }
            Label {
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 48)
                visible: support.listState === "error"
                text: support.listError
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }

            ListView {
                id: list
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                visible: support.listState === "list" || support.listState === "empty"
                clip: true
                spacing: 12
                topMargin: 16
                bottomMargin: 88
                model: support.listState === "list" ? support.cardModel : null
                onDragEnded: if (verticalOvershoot < -60) support.refresh()
                header: ColumnLayout {
                    width: ListView.view.width
                    spacing: 12
                    SupportHeaderCard {
                        Layout.fillWidth: true
                        title: support.texts.headerTitle
                        lines: [support.companyName, support.texts.headerText]
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        Repeater {
                            model: support.countCards
                            SupportCountCard {
                                required property var modelData
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                icon: modelData.icon
                                label: modelData.label
                                count: modelData.count
                            }
                        }
                    }
                    SupportNoticeCard {
                        Layout.fillWidth: true
                        visible: support.listState === "empty"
                        icon: "inbox"
                        title: support.texts.emptyTitle
                        text: support.texts.emptyText
                    }
                    Item { implicitHeight: 0 }
                }
                delegate: SupportRequestCard {
                    required property var row
                    width: ListView.view.width
                    request: row
                    onOpenRequested: view.openRequest(row)
                }
                ScrollBar.vertical: ScrollBar {}
            }

            RoundButton {
                objectName: "newRequestButton"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 16
                highlighted: true
                radius: 24
                leftPadding: 16
                rightPadding: 20
                Material.accent: AppTheme.colors.primary
                contentItem: RowLayout {
                    spacing: 8
                    SupportIcon { name: "add"; size: 20; color: AppTheme.colors.onPrimary }
                    Label {
                        text: support.texts.newRequest
                        color: AppTheme.colors.onPrimary
                        font.bold: true
                    }
                }
                onClicked: view.newRequest()
            }
        }
    }
}
