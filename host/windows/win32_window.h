#pragma once

#include <windows.h>

#include <string>

// The native base of the program's top-level window: the window class, a DPI-scaled placement,
// the title bar following the user's light or dark setting, message routing to the object and
// one child window as content.
class Win32Window {
public:
    struct Point {
        unsigned x;
        unsigned y;
    };
    struct Size {
        unsigned width;
        unsigned height;
    };

    // Sets a window attribute as DwmSetWindowAttribute does.
    using WindowAttributeSetter = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);

    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Creates the window, still hidden; origin and size are logical pixels (96 DPI) that are
    // scaled to the monitor nearest the origin. False when the window or OnCreated failed.
    bool CreateNativeWindow(const std::wstring& title, const Point& origin, const Size& size);
    void DestroyNativeWindow();
    void ShowNativeWindow();

    RECT ClientArea() const;
    HWND GetHandle() const { return m_window; }
    void SetQuitOnDestroy(bool quitOnDestroy) { m_quitOnDestroy = quitOnDestroy; }

    // Replaces DwmSetWindowAttribute for the title-bar theme and returns the one in use: Wine
    // draws no difference, so tests see the request here.
    static WindowAttributeSetter ReplaceWindowAttributeSetter(WindowAttributeSetter setter);

protected:
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    // Called when the native window exists; false makes creation fail.
    virtual bool OnCreated();
    virtual void OnDestroyed();

    void AttachContent(HWND content);

private:
    static LRESULT CALLBACK StaticWindowProc(HWND window, UINT message, WPARAM wparam,
                                             LPARAM lparam) noexcept;
    static void ApplyDarkModePreference(HWND window);

    bool m_quitOnDestroy = false;
    HWND m_window = nullptr;
    HWND m_content = nullptr;
};
