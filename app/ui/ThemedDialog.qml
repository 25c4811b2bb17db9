import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Ostrel.App

// A dialog in the app's colours: a popup shown in the window's overlay does not take the theme
// of the page that opens it. Every dialog answers the keyboard the same way: Enter in one of its
// fields presses its submit button (a multi-line field keeps Enter for a new line), Escape its
// cancel button, and the first field takes the focus when it opens. It is never taller than the
// window: its content scrolls, with a bar in sight, between the title and the buttons, which
// stay on screen.
Dialog {
    id: dialog

    // The dialog's content: it lies in a scrolling page as wide as the dialog.
    default property alias body: page.data
    // Space kept free between the dialog and the window's edges.
    property real edge: 16
    readonly property real windowHeight: Overlay.overlay ? Overlay.overlay.height
                                                         : (parent ? parent.height : 0)
    readonly property bool scrolls: scroller.contentHeight > scroller.height + 0.5

    height: windowHeight > 0 ? Math.min(implicitHeight, windowHeight - 2 * edge) : implicitHeight

    contentItem: Flickable {
        id: scroller
        objectName: "dialogScroller"

        implicitWidth: page.implicitWidth
        implicitHeight: page.implicitHeight
        contentWidth: width
        contentHeight: page.height
        clip: dialog.scrolls
        boundsBehavior: Flickable.StopAtBounds
        flickableDirection: Flickable.VerticalFlick

        // The bar lies in the dialog's right padding, beside the fields, not over them.
        ScrollBar.vertical: ScrollBar {
            objectName: "dialogScrollBar"
            parent: scroller.parent
            anchors.top: scroller.top
            anchors.bottom: scroller.bottom
            anchors.left: scroller.right
            anchors.leftMargin: Math.max(0, (dialog.rightPadding - width) / 2)
            policy: dialog.scrolls ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }

        // A field that takes the keyboard below or above the fold scrolls into view.
        readonly property Item focused: Window.activeFocusItem
        onFocusedChanged: dialog.reveal(focused)

        Item {
            id: page
            width: scroller.width
            height: implicitHeight
            // An item filling the page brings its implicit size; any other its extent.
            implicitWidth: {
                let w = 0;
                for (let i = 0; i < children.length; ++i) {
                    const c = children[i];
                    if (c.visible)
                        w = Math.max(w, c.implicitWidth);
                }
                return w;
            }
            implicitHeight: {
                let h = 0;
                for (let i = 0; i < children.length; ++i) {
                    const c = children[i];
                    if (!c.visible)
                        continue;
                    const fills = c.anchors.fill === page;
                    h = Math.max(h, fills ? c.implicitHeight : c.y + c.height);
                }
                return h;
            }

            // A dialog that closes on Escape already rejects itself then.
            Shortcut {
                sequences: ["Esc"]
                enabled: dialog.opened && !(dialog.closePolicy & Popup.CloseOnEscape)
                onActivated: dialog.cancel()
            }
        }
    }

    function reveal(item) {
        if (!item || !dialog.scrolls)
            return;
        let inside = false;
        for (let p = item.parent; p && !inside; p = p.parent)
            inside = p === page;
        if (!inside)
            return;
        const box = item.mapToItem(page, 0, 0, item.width, item.height);
        let y = scroller.contentY;
        if (box.y + box.height > y + scroller.height)
            y = box.y + box.height - scroller.height + 8;
        if (box.y < y)
            y = box.y - 8;
        scroller.contentY = Math.max(0, Math.min(y, scroller.contentHeight - scroller.height));
    }

    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.accent: AppTheme.colors.primary
    Material.primary: AppTheme.colors.primary
    Material.background: AppTheme.colors.surfaceContainerHigh
    Material.foreground: AppTheme.colors.onSurface

    // The buttons Enter and Escape press; by default the footer's last enabled button and its
    // button that cancels or closes.
    property Item submitButton: null
    property Item cancelButton: null

    function footerButtons() {
        const found = [];
        const walk = item => {
            if (!item || !item.visible)
                return;
            // A button of any style (the type test does not see through the styles' types).
            if (item.pressed !== undefined && typeof item.toggle === "function") {
                found.push(item);
                return;
            }
            // A button box holds its buttons as its content, inside a list view.
            const inner = item.contentChildren !== undefined ? item.contentChildren : item.children;
            for (let i = 0; i < inner.length; ++i)
                walk(inner[i]);
        };
        walk(dialog.footer);
        found.sort((a, b) => a.mapToItem(null, 0, 0).x - b.mapToItem(null, 0, 0).x);
        return found;
    }

    function submit() {
        let button = dialog.submitButton;
        if (!button) {
            const buttons = dialog.footerButtons().filter(b => b.enabled
                                                           && b !== dialog.defaultCancelButton());
            button = buttons.length > 0 ? buttons[buttons.length - 1] : null;
        }
        if (button && button.enabled && button.visible)
            button.clicked();
    }

    function defaultCancelButton() {
        const words = ["cancel", "close", "no", "not now", "back", "keep"];
        const buttons = dialog.footerButtons();
        for (const b of buttons) {
            if (words.indexOf(String(b.text).trim().toLowerCase()) >= 0)
                return b;
        }
        return null;
    }

    function cancel() {
        const button = dialog.cancelButton || dialog.defaultCancelButton();
        if (button && button.enabled)
            button.clicked();
        else
            dialog.reject();
    }

    // The first enabled field of the dialog, in reading order.
    function firstField(item) {
        if (!item || !item.visible || !item.enabled)
            return null;
        if ((item instanceof TextInput || item instanceof TextEdit) && !item.readOnly)
            return item;
        if (item instanceof ComboBox || item instanceof SpinBox)
            return item;
        for (let i = 0; i < item.children.length; ++i) {
            const found = dialog.firstField(item.children[i]);
            if (found)
                return found;
        }
        return null;
    }

    // The item inside the dialog that has the keyboard focus, if any.
    function focusedItem(item) {
        if (!item || !item.visible)
            return null;
        if (item.activeFocus && item.children.length === 0)
            return item;
        for (let i = 0; i < item.children.length; ++i) {
            const found = dialog.focusedItem(item.children[i]);
            if (found)
                return found;
        }
        return item.activeFocus ? item : null;
    }

    // Enter in a single-line field submits (a multi-line field keeps its Enter for a new line).
    property var connectedFields: []
    function connectFields(item) {
        if (!item)
            return;
        if (item instanceof TextInput && item.accepted !== undefined
                && dialog.connectedFields.indexOf(item) < 0) {
            dialog.connectedFields.push(item);
            item.accepted.connect(() => { if (dialog.opened) dialog.submit() });
        }
        for (let i = 0; i < item.children.length; ++i)
            dialog.connectFields(item.children[i]);
    }
    onOpened: {
        scroller.contentY = 0;
        dialog.connectFields(dialog.contentItem);
        const focused = dialog.focusedItem(dialog.contentItem);
        if (focused && (focused instanceof TextInput || focused instanceof TextEdit))
            return;
        const field = dialog.firstField(dialog.contentItem);
        if (field)
            field.forceActiveFocus();
    }
}
