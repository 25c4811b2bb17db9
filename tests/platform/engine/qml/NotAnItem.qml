import QtQml

QtObject {
    objectName: "notAnItem"
}
