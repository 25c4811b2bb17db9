import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// Every company's support requests for the platform owners: counts and the list, newest first.
// A request opens on the view's own stack. Fills its parent and owns its screen object; the back
// arrow of the list asks the host to close the view (closeRequested).
Item {
    id: view

    readonly property alias screen: support
    readonly property alias stack: stack
    signal closeRequested()

    anchors.fill: parent

    PlatformOwnerSupportScreen {
        id: support
    }

    function openRequest(card) {
        stack.push(detailsPage, { requestId: card.id, request: card.request });
    }

    Component {
        id: detailsPage
        PlatformSupportRequestDetailsView {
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
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                visible: support.listState === "list" || support.listState === "empty"
                clip: true
                spacing: 12
                topMargin: 16
                bottomMargin: 16
                model: support.listState === "list" ? support.cardModel : null
                onDragEnded: if (verticalOvershoot < -60) support.refresh()
                header: ColumnLayout {
                    width: ListView.view.width
                    spacing: 12
                    SupportHeaderCard {
                        Layout.fillWidth: true
                        title: support.texts.headerTitle
                        lines: [support.texts.headerText]
                    }
                    GridLayout {
                        Layout.fillWidth: true
                        // Two rows of two on a narrow window.
                        columns: width < 560 ? 2 : 4
                        columnSpacing: 12
                        rowSpacing: 12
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
                    }
                    Item { implicitHeight: 0 }
                }
                delegate: SupportRequestCard {
                    required property var row
                    width: ListView.view.width
                    platform: true
                    request: row
                    onOpenRequested: view.openRequest(row)
                }
                ScrollBar.vertical: ScrollBar {}
            }
        }
    }
}
