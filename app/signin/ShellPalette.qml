import QtQuick

// The fixed dark colours of the sign-in and onboarding pages; they do not follow the app theme.
QtObject {
    readonly property color background: "#0a1020"
    readonly property color backgroundGlow: "#14264a"
    readonly property color panel: "#111a2e"
    readonly property color panelBorder: "#22304a"
    readonly property color field: "#0c1424"
    readonly property color fieldBorder: "#2a3a58"
    readonly property color text: "#f4f7fb"
    readonly property color muted: "#94a3b8"
    readonly property color subtle: "#64748b"
    readonly property color accent: "#3b82f6"
    readonly property color accentPressed: "#2563eb"
    readonly property color accentSoft: "#1e3a6e"
    readonly property color accentText: "#ffffff"
    readonly property color divider: "#22304a"
}
