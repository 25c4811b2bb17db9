import QtQuick

Rectangle {
    objectName: "fixtureRoot"
    color: "steelblue"
}
