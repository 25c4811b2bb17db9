import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// The page "Bluetooth Printer", pushed over the window from the settings. One list: the
// introduction, the saved printer and the scan button above the printers found; the hint
// below when nothing was found. Content at most 700 pixels wide, centred. Goes back with its
// arrow, Escape and Alt+Left (closeRequested).
Page {
    id: page

    // The screen object, for the code that hosts the view.
    readonly property alias screen: printer
    readonly property int columnWidth: Math.min(list.width - 32, 700)
    signal closeRequested()

    title: printer.texts.title

    BluetoothPrinterScreen {
        id: printer
    }

    Shortcut {
        sequences: ["Esc", StandardKey.Back]
        onActivated: page.closeRequested()
    }

    header: ToolBar {
        Material.background: AppTheme.colors.primary
        RowLayout {
            anchors.fill: parent
            spacing: 4
            ToolButton {
                objectName: "backButton"
                Accessible.name: "Back"
                contentItem: PrinterIcon { name: "arrow_back"; color: AppTheme.colors.onPrimary }
                onClicked: page.closeRequested()
            }
            Label {
                text: page.title
                font.pixelSize: 20
                font.bold: true
                color: AppTheme.colors.onPrimary
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
    }

    ListView {
        id: list
        objectName: "printerList"
        anchors.fill: parent
        clip: true
        spacing: 10
        model: printer.printers
        ScrollBar.vertical: PageScrollBar {}

        header: Item {
            width: list.width
            height: top.implicitHeight + 26
            ColumnLayout {
                id: top
                width: page.columnWidth
                x: (list.width - width) / 2
                y: 16
                spacing: 16

                PrinterCard {
                    Layout.fillWidth: true
                    contentItem: RowLayout {
                        spacing: 16
                        Rectangle {
                            Layout.preferredWidth: 56
                            Layout.preferredHeight: 56
                            radius: 28
                            color: Qt.alpha(AppTheme.colors.primary, 0.14)
                            PrinterIcon {
                                anchors.centerIn: parent
                                width: 30
                                height: 30
                                name: "bluetooth"
                                color: AppTheme.colors.primary
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 4
                            Label {
                                Layout.fillWidth: true
                                text: printer.texts.headerTitle
                                font.pixelSize: 18
                                font.bold: true
                                wrapMode: Text.Wrap
                            }
                            Label {
                                Layout.fillWidth: true
                                text: printer.texts.headerText
                                wrapMode: Text.Wrap
                                opacity: 0.75
                            }
                        }
                    }
                }

                PrinterCard {
                    objectName: "savedPrinterCard"
                    Layout.fillWidth: true
                    visible: printer.hasSavedPrinter
                    contentItem: ColumnLayout {
                        spacing: 10
                        Label {
                            text: printer.texts.savedTitle
                            font.pixelSize: 16
                            font.bold: true
                        }
                        RowLayout {
                            spacing: 10
                            PrinterIcon { name: "print"; color: AppTheme.colors.primary }
                            Label {
                                objectName: "savedPrinterName"
                                Layout.fillWidth: true
                                text: printer.savedPrinterLabel
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                            }
                        }
                        Flow {
                            Layout.fillWidth: true
                            spacing: 8
                            PrinterIconButton {
                                objectName: "reconnectButton"
                                text: printer.texts.reconnect
                                iconName: "bluetooth_connected"
                                filled: true
                                working: printer.busy
                                enabled: !printer.busy
                                onClicked: printer.reconnectSavedPrinter()
                            }
                            PrinterIconButton {
                                objectName: "forgetButton"
                                text: printer.texts.forget
                                iconName: "delete"
                                flat: true
                                enabled: !printer.busy
                                onClicked: printer.forgetPrinter()
                            }
                        }
                    }
                }

                PrinterIconButton {
                    objectName: "scanButton"
                    Layout.fillWidth: true
                    text: printer.scanning ? printer.texts.scanning : printer.texts.scan
                    iconName: "search"
                    filled: true
                    working: printer.scanning
                    enabled: !printer.scanning
                    onClicked: printer.scanForPrinters()
                }

                Label {
                    objectName: "availableHeading"
                    visible: list.count > 0
                    text: printer.texts.available
                    font.bold: true
                    font.pixelSize: 15
                }
            }
        }

        delegate: Item {
            id: row
            required property int index
            required property string name
            required property string address
            width: list.width
            height: card.implicitHeight
            PrinterCard {
                id: card
                width: page.columnWidth
                x: (list.width - width) / 2
                padding: 12
                contentItem: RowLayout {
                    spacing: 14
                    Rectangle {
                        Layout.preferredWidth: 44
                        Layout.preferredHeight: 44
                        radius: 22
                        color: Qt.alpha(AppTheme.colors.primary, 0.14)
                        PrinterIcon {
                            anchors.centerIn: parent
                            name: "print"
                            color: AppTheme.colors.primary
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            Layout.fillWidth: true
                            text: row.name
                            textFormat: Text.PlainText
                            font.bold: true
                            elide: Text.ElideRight
                        }
                        Label {
                            Layout.fillWidth: true
                            text: row.address
                            textFormat: Text.PlainText
                            opacity: 0.7
                            font.pixelSize: 13
                            elide: Text.ElideRight
                        }
                    }
                    FilledButton {
                        objectName: "connectButton"
                        text: printer.texts.connect
                        enabled: !printer.busy
                        onClicked: printer.connectPrinter(row.index)
                    }
                }
            }
        }

        footer: Item {
            width: list.width
            height: printer.showNoPrinters ? hint.implicitHeight + 48 : 16
            ColumnLayout {
                id: hint
                objectName: "noPrintersText"
                visible: printer.showNoPrinters
                width: page.columnWidth
                x: (list.width - width) / 2
                y: 24
                spacing: 4
                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: printer.texts.emptyTitle
                    wrapMode: Text.Wrap
                    opacity: 0.8
                }
                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: printer.texts.emptyText
                    wrapMode: Text.Wrap
                    opacity: 0.8
                }
            }
        }
    }
}
