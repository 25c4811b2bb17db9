import QtQuick
import QtQuick.Controls

// One way back for the whole window: Escape, the Back key sequence (Alt+Left) and the mouse's
// back button leave the innermost page that can be left. That is the top page of the deepest
// visible page stack holding more than one page, or else the deepest visible item that says it
// takes a back request (`interceptsBack` true and a `goBack()` function, as the dashboard does
// for its entries). Open modal dialogs keep their own Escape. One instance per window.
Item {
    id: navigation

    // The window whose pages are searched.
    readonly property Item windowRoot: Window.window ? Window.window.contentItem : null

    // Leaves the innermost page; false when there was none.
    function goBack() {
        const target = navigation.innermost(windowRoot, 0, null);
        if (!target)
            return false;
        if (target.item instanceof StackView)
            target.item.pop();
        else
            target.item.goBack();
        return true;
    }

    // Only a stack's top page is searched: the pages below it stay visible while a page slides
    // in or out, and a back request then must not reach them. A stack in its transition still
    // takes the request, so a quick Alt+Left right after a push leaves the page being pushed.
    function innermost(item, level, best) {
        if (!item || !item.visible)
            return best;
        const stack = item instanceof StackView;
        if ((stack && item.depth > 1)
                || (item.interceptsBack === true && typeof item.goBack === "function"
                    && item !== navigation)) {
            if (!best || level >= best.level)
                best = { item: item, level: level };
        }
        if (stack)
            return navigation.innermost(item.currentItem, level + 1, best);
        const children = item.children;
        for (let i = 0; i < children.length; ++i)
            best = navigation.innermost(children[i], level + 1, best);
        return best;
    }

    Shortcut {
        sequences: ["Esc", StandardKey.Back]
        context: Qt.WindowShortcut
        onActivated: navigation.goBack()
    }

    // Over every page but under the popups' overlay; it takes only the back button, every other
    // press goes through to what lies beneath.
    MouseArea {
        parent: navigation.windowRoot
        anchors.fill: parent
        z: 999999
        acceptedButtons: Qt.BackButton
        onClicked: navigation.goBack()
    }
}
