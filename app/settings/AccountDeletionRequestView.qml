import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Ostrel.App

// The account deletion request's dialogs over the page that holds it. The screen object names
// the dialog to show; each dialog is created when it opens and destroyed when it ends, so its
// fields (the password among them) do not outlive it. The settings card calls
// requestAccountDeletion().
Item {
    id: view

    anchors.fill: parent

    readonly property alias screen: screen
    property QtObject currentDialog: null

    function requestAccountDeletion() {
        screen.requestAccountDeletion();
    }

    function showDialog() {
        if (currentDialog) {
            currentDialog.destroy();
            currentDialog = null;
        }
        const component = ({
            "warning": warningDialog,
            "verify": verifyDialog,
            "choice": choiceDialog,
            "noAdmin": noticeDialog,
            "transfer": transferDialog,
            "closure": closureDialog,
            "scheduled": noticeDialog
        })[screen.dialog];
        if (!component)
            return;
        currentDialog = component.createObject(view, { screen: screen });
        currentDialog.open();
    }

    AccountDeletionRequestScreen {
        id: screen

        onDialogChanged: view.showDialog()
    }

    BusyIndicator {
        objectName: "requestBusy"
        anchors.centerIn: parent
        running: screen.working
        visible: running
    }

    Component {
        id: warningDialog
        AccountDeletionRequestWarningDialog {}
    }
    Component {
        id: verifyDialog
        AccountDeletionRequestVerifyDialog {}
    }
    Component {
        id: choiceDialog
        AccountDeletionRequestChoiceDialog {}
    }
    Component {
        id: noticeDialog
        AccountDeletionRequestNoticeDialog {}
    }
    Component {
        id: transferDialog
        AccountDeletionRequestTransferDialog {}
    }
    Component {
        id: closureDialog
        AccountDeletionRequestClosureDialog {}
    }
}
