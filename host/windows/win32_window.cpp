/*
 * Runs the life of a native window and its tie to a C++ object. CreateNativeWindow passes the
 * object to Windows, StaticWindowProc stores it with the window on WM_NCCREATE, and later messages
 * go through it to the virtual HandleMessage until WM_DESTROY cuts the tie. The window class is
 * shared by all objects: the first creation registers it and the destruction of the last object
 * unregisters it.
 */
#include "win32_window.h"

#include <dwmapi.h>

#include "engine/engine.h"
#include "resources/resource.h"

namespace {

constexpr const wchar_t* kWindowClassName = L"APP_RUNNER_WIN32_WINDOW";

// The attribute is DWMWA_USE_IMMERSIVE_DARK_MODE; older SDK headers do not name it.
constexpr DWORD kImmersiveDarkModeAttribute = 20;

constexpr const wchar_t* kThemeKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr const wchar_t* kLightThemeValue = L"AppsUseLightTheme";

// Counts Win32Window objects, not native windows: an object whose window is closed still counts.
int g_liveWindows = 0;
bool g_classRegistered = false;
Win32Window::WindowAttributeSetter g_setAttribute = DwmSetWindowAttribute;

void UnregisterWindowClass() {
    UnregisterClassW(kWindowClassName, GetModuleHandleW(nullptr));
    // Cleared so that a later creation registers the class again.
    g_classRegistered = false;
}

int Scale(unsigned logical, double scale) {
    // The fraction is cut off: 10 at scale 1.25 gives 12.
    return static_cast<int>(logical * scale);
}

// Lets the title bar and borders follow the DPI on systems that have the function.
void EnableNonClientScaling(HWND window) {
    HMODULE user32 = LoadLibraryA("User32.dll");
    if (!user32)
        return;
    using EnableNonClientDpiScaling = BOOL(WINAPI*)(HWND);
    // Looked up at run time, so the program still starts on a system whose User32 lacks the
    // function.
    auto enable = reinterpret_cast<EnableNonClientDpiScaling>(
        reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (enable)
        enable(window);
    FreeLibrary(user32);
}

}  // namespace

Win32Window::Win32Window() {
    ++g_liveWindows;
}

Win32Window::~Win32Window() {
    // Must come before DestroyNativeWindow, which unregisters the class only when it sees a count
    // of zero.
    --g_liveWindows;
    DestroyNativeWindow();
}

// The setter is shared by all windows and called without a null check. Keep the returned one to
// restore it afterwards.
Win32Window::WindowAttributeSetter Win32Window::ReplaceWindowAttributeSetter(
    WindowAttributeSetter setter) {
    WindowAttributeSetter previous = g_setAttribute;
    g_setAttribute = setter;
    return previous;
}

bool Win32Window::CreateNativeWindow(const std::wstring& title, const Point& origin,
                                     const Size& size) {
    // A second call replaces the earlier window instead of leaving it without an owner.
    DestroyNativeWindow();

    HINSTANCE module = GetModuleHandleW(nullptr);
    if (!g_classRegistered) {
        WNDCLASSW windowClass{};
        windowClass.style = CS_HREDRAW | CS_VREDRAW;
        windowClass.lpfnWndProc = StaticWindowProc;
        windowClass.hInstance = module;
        windowClass.hIcon = LoadIconW(module, MAKEINTRESOURCEW(IDI_APP_ICON));
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.lpszClassName = kWindowClassName;
        if (!RegisterClassW(&windowClass))
            return false;
        g_classRegistered = true;
    }

    const POINT target{static_cast<LONG>(origin.x), static_cast<LONG>(origin.y)};
    HMONITOR monitor = MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST);
    // 96 DPI is scale 1. At 144 DPI the scale is 1.5, so a 1280 by 720 window becomes 1920 by 1080
    // and an origin of 10 becomes 15.
    const double scale = engine::MonitorDpi(monitor) / 96.0;

    // The style has no WS_VISIBLE, so the window stays hidden until ShowNativeWindow. The last
    // argument carries this object to WM_NCCREATE, which sets m_window before the call returns;
    // OnCreated can rely on it.
    HWND window = CreateWindowExW(0, kWindowClassName, title.c_str(), WS_OVERLAPPEDWINDOW,
                                  Scale(origin.x, scale), Scale(origin.y, scale),
                                  Scale(size.width, scale), Scale(size.height, scale), nullptr,
                                  nullptr, module, this);
    if (!window)
        return false;
    ApplyDarkModePreference(window);
    return OnCreated();
}

void Win32Window::DestroyNativeWindow() {
    // OnDestroyed comes first, while the native window still exists. DestroyWindow below sends
    // WM_DESTROY, which enters this method again, so overrides must accept repeated calls.
    OnDestroyed();
    if (m_window) {
        HWND window = m_window;
        // Cleared before the call so that the nested run does not destroy the same window twice.
        m_window = nullptr;
        DestroyWindow(window);
    }
    if (g_liveWindows == 0)
        UnregisterWindowClass();
}

void Win32Window::ShowNativeWindow() {
    ShowWindow(m_window, SW_SHOWNORMAL);
}

RECT Win32Window::ClientArea() const {
    RECT area{};
    GetClientRect(m_window, &area);
    return area;
}

void Win32Window::AttachContent(HWND content) {
    m_content = content;
    SetParent(content, m_window);
    const RECT area = ClientArea();
    // Sized at once, because a WM_SIZE sent before m_content was set did not reach this child.
    MoveWindow(content, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
    SetFocus(content);
}

bool Win32Window::OnCreated() {
    return true;
}

void Win32Window::OnDestroyed() {}

LRESULT CALLBACK Win32Window::StaticWindowProc(HWND window, UINT message, WPARAM wparam,
                                               LPARAM lparam) noexcept {
    // The object is not stored before this message, so anything earlier takes the default path at
    // the end.
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
        auto* self = static_cast<Win32Window*>(create->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        // Windows expects this call during WM_NCCREATE, before the title bar and borders are laid
        // out.
        EnableNonClientScaling(window);
        self->m_window = window;
        return DefWindowProcW(window, message, wparam, lparam);
    }
    if (auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
        return self->HandleMessage(window, message, wparam, lparam);
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wparam,
                                   LPARAM lparam) noexcept {
    switch (message) {
    case WM_DESTROY:
        // No message of this window reaches the object any more: it may be going away.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        m_window = nullptr;
        m_content = nullptr;
        // With m_window already null this only runs the cleanup, which also covers a window the
        // user closed.
        DestroyNativeWindow();
        if (m_quitOnDestroy)
            PostQuitMessage(0);
        return 0;
    case WM_DPICHANGED: {
        // Windows supplies a rectangle already scaled for the new DPI. The resulting WM_SIZE then
        // fits the content.
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE:
        if (m_content) {
            const RECT area = ClientArea();
            MoveWindow(m_content, area.left, area.top, area.right - area.left,
                       area.bottom - area.top, TRUE);
        }
        return 0;
    case WM_ACTIVATE:
        // Keyboard input goes to the window with the focus, so it is passed on from the frame to
        // the content.
        if (m_content)
            SetFocus(m_content);
        return 0;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        // The setting is read again here, so a theme change reaches an open window.
        ApplyDarkModePreference(window);
        return 0;
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

void Win32Window::ApplyDarkModePreference(HWND window) {
    DWORD light = 0;
    DWORD size = sizeof(light);
    if (RegGetValueW(HKEY_CURRENT_USER, kThemeKey, kLightThemeValue, RRF_RT_REG_DWORD, nullptr,
                     &light, &size) != ERROR_SUCCESS)
        return;  // no setting: the system's default title bar
    // The stored value says "light", the attribute asks for "dark": 0 gives TRUE, 1 gives FALSE.
    // The call's result is ignored, so a refusal does not stop window creation.
    const BOOL dark = light == 0 ? TRUE : FALSE;
    g_setAttribute(window, kImmersiveDarkModeAttribute, &dark, sizeof(dark));
}
