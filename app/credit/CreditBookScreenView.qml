import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// The credit book: the search bar, then the overview and one card per shown account (or the
// progress, error and empty states). A pressed card pushes the account's details page. It lays
// out and forwards only; texts and rules come from CreditBookScreen.
Item {
    id: root

    anchors.fill: parent

    readonly property url detailsView: "qrc:/Ostrel/App/credit/CreditAccountDetailsScreenView.qml"
    // The screen object, for the code that hosts the view.
    readonly property alias screen: book

    CreditBookScreen {
        id: book
        onDetailsRequested: account => root.pushDetails(account)
    }

    // The details cover the whole window when a page stack holds this view, else this view.
    // A payment recorded there changes the balances shown here, so the book reads them again
    // when the details page goes.
    function pushDetails(account) {
        let stack = localStack
        for (let p = root.parent; p; p = p.parent) {
            if (p.push !== undefined && p.depth !== undefined) {
                stack = p
                break
            }
        }
        const page = stack.push(detailsView, { account: account })
        if (page)
            page.StackView.removed.connect(() => { if (book) book.refresh() })
    }

    StackView {
        id: localStack

        anchors.fill: parent
        initialItem: bookPage
    }

    Component {
        id: bookPage

        Page {
            header: Pane {
                padding: 12
                Material.elevation: 2
                Material.background: AppTheme.colors.primary

                SearchField {
                    objectName: "searchField"
                    anchors.left: parent.left
                    anchors.right: parent.right
                    placeholderText: "Search credit customers..."
                    text: book.searchText
                    onTextEdited: book.searchText = text
                    onCleared: book.clearSearch()
                }
            }

            BusyIndicator {
                anchors.centerIn: parent
                running: book.status === "loading"
                visible: running
            }

            ColumnLayout {
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 520)
                visible: book.status === "failed"
                spacing: 12
                DashboardIcon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "warning"
                    size: 48
                    color: AppTheme.colors.error
                }
                Label {
                    objectName: "errorText"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: book.errorText
                    textFormat: Text.PlainText
                }
                FilledButton {
                    Layout.alignment: Qt.AlignHCenter
                    text: "Try Again"
                    onClicked: book.tryAgain()
                }
            }

            ListView {
                id: list
                objectName: "accountList"

                anchors.fill: parent
                visible: book.status === "loaded"
                clip: true
                spacing: 10
                topMargin: 16
                bottomMargin: 16
                model: book.rowModel
                reuseItems: true
                // Pull-to-refresh: a drag down past the top.
                onDragEnded: if (verticalOvershoot < -72) book.refresh()

                header: ColumnLayout {
                    width: ListView.view.width
                    spacing: 16
                    UnreadableRecordsNote {
                        Layout.leftMargin: 16
                        Layout.rightMargin: 16
                        text: book.unreadableNote
                    }
                    CreditOverviewCard {
                        Layout.fillWidth: true
                        Layout.leftMargin: 16
                        Layout.rightMargin: 16
                        screen: book
                    }
                    Label {
                        Layout.leftMargin: 16
                        Layout.bottomMargin: 6
                        text: "Credit Accounts"
                        font.pixelSize: 18
                        font.bold: true
                    }
                }

                delegate: CreditAccountCard {
                    required property int index
                    x: 16
                    width: ListView.view.width - 32
                    onOpened: book.openAccount(index)
                }

                footer: Item {
                    width: ListView.view.width
                    height: list.count === 0 ? emptyCard.implicitHeight : 0
                    visible: list.count === 0
                    CreditEmptyCard {
                        id: emptyCard
                        x: 16
                        width: parent.width - 32
                        iconName: "account_balance_wallet"
                        text: "No credit accounts found."
                    }
                }

                ScrollBar.vertical: ScrollBar {}
            }
        }
    }
}
