import QtQuick

Rectangle {
    width: (10 +
}
