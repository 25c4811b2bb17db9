import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ostrel.App

// "Credit Overview": the total outstanding and the three figures over every loaded account.
Pane {
    id: card

    required property var screen

    padding: 20
    Material.elevation: 2
    background: Rectangle {
        radius: 12
        color: AppTheme.colors.primary
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        RowLayout {
            spacing: 8
            DashboardIcon {
                name: "account_balance_wallet"
                color: AppTheme.colors.onPrimary
                size: 24
            }
            Label {
                text: "Credit Overview"
                color: AppTheme.colors.onPrimary
                font.pixelSize: 18
                font.bold: true
            }
        }
        Label {
            objectName: "totalOutstanding"
            Layout.topMargin: 8
            text: card.screen.totalOutstandingText
            color: AppTheme.colors.onPrimary
            font.pixelSize: 32
            font.bold: true
        }
        Label {
            text: "Total Outstanding Credit"
            color: AppTheme.colors.onPrimary
            opacity: 0.85
        }
        Flow {
            Layout.fillWidth: true
            Layout.topMargin: 12
            spacing: 12

            Repeater {
                model: [
                    { label: "Accounts", value: String(card.screen.accountCount) },
                    { label: "Credit", value: card.screen.creditTotalText },
                    { label: "Paid", value: card.screen.paidTotalText }
                ]
                delegate: CreditSummaryItem {
                    required property var modelData
                    // Three side by side when they fit, else one under the other.
                    width: Math.max(implicitWidth, (card.availableWidth - 24) / 3)
                    label: modelData.label
                    value: modelData.value
                    textColor: AppTheme.colors.onPrimary
                }
            }
        }
    }
}
