// A small Win32 engine behind engine.h for builds without Qt (the Windows cross build run under
// Wine). Its view is a plain child window that paints a placeholder; it looks the application
// library up and reports what it found, but runs none of it. Everything it is asked to do is
// reported on stderr, one line each, so that a test can follow the host from outside.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "engine/engine.h"
#include "engine_core.h"

namespace engine {

namespace {

constexpr const wchar_t* kViewClass = L"OSTREL_STANDIN_ENGINE_VIEW";
constexpr UINT kFrameMessage = WM_APP + 1;

void report(const std::string& line) {
    std::fprintf(stderr, "UI engine (stand-in): %s\n", line.c_str());
    std::fflush(stderr);
}

std::wstring widen(const std::string& text) {
    if (text.empty())
        return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0);
    std::wstring result(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(),
                        length);
    return result;
}

std::string narrow(const std::wstring& text) {
    if (text.empty())
        return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(),
                        length, nullptr, nullptr);
    return result;
}

bool isAbsolute(const std::wstring& path) {
    return (path.size() >= 2 && path[1] == L':') || (!path.empty() && (path[0] == L'\\' || path[0] == L'/'));
}

// Relative project paths name files beside the executable, whatever the working folder is.
std::wstring resolveAgainstExecutable(const std::string& path) {
    std::wstring wide = widen(path);
    if (isAbsolute(wide))
        return wide;
    std::wstring exe(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size()));
        if (n == 0)
            return wide;
        if (n < exe.size()) {
            exe.resize(n);
            break;
        }
        exe.resize(exe.size() * 2);
    }
    const size_t slash = exe.find_last_of(L"\\/");
    return (slash == std::wstring::npos ? std::wstring() : exe.substr(0, slash + 1)) + wide;
}

std::string joined(const std::vector<std::string>& items) {
    std::string result;
    for (const std::string& item : items)
        result += "[" + item + "]";
    return result;
}

}  // namespace


std::unique_ptr<EngineCore> EngineCore::start(int width, int height, const EngineProject& project) {
    // Lets a test see the host's answer to an engine that cannot start.
    if (const char* fail = std::getenv("OSTREL_STANDIN_ENGINE_FAIL"); fail && *fail == '1') {
        report("not started (OSTREL_STANDIN_ENGINE_FAIL=1).");
        return nullptr;
    }
    const std::wstring library = resolveAgainstExecutable(project.applicationLibraryPath);
    const DWORD attributes = GetFileAttributesW(library.c_str());
    const bool found =
        attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    report("application library " + narrow(library) +
           (found ? " found; this engine does not run it." : " is missing; this engine runs without it."));
    report("entry-point arguments: " + joined(project.entrypointArguments));

    static const bool registered = [] {
        WNDCLASSW viewClass{};
        viewClass.lpfnWndProc = viewProc;
        viewClass.hInstance = GetModuleHandleW(nullptr);
        viewClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        viewClass.lpszClassName = kViewClass;
        return RegisterClassW(&viewClass) != 0;
    }();
    if (!registered) {
        report("cannot register the view's window class.");
        return nullptr;
    }
    std::unique_ptr<EngineCore> core(new EngineCore());
    // A child window without a parent yet: the host adopts it as its content.
    core->m_window = CreateWindowExW(0, kViewClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                                     HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), core.get());
    if (!core->m_window) {
        report("cannot create the view window.");
        return nullptr;
    }
    report("started with a view of " + std::to_string(width) + " x " + std::to_string(height) + ".");
    return core;
}

EngineCore::~EngineCore() {
    if (m_window) {
        SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
        DestroyWindow(m_window);
    }
}

void EngineCore::forceRedraw() {
    // The frame comes on the next turn of the message loop, as an engine's would.
    PostMessageW(m_window, kFrameMessage, 0, 0);
}

void EngineCore::drawFrame() {
    InvalidateRect(m_window, nullptr, TRUE);
    if (!m_reportedPlugins) {
        m_reportedPlugins = true;
        report("plugins registered: " + joined(m_uiEngine->RegisteredPluginNames()));
    }
    if (auto callback = std::exchange(m_nextFrame, nullptr)) {
        report("first frame drawn.");
        callback();
    }
}

LRESULT CALLBACK EngineCore::viewProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        return DefWindowProcW(window, message, wparam, lparam);
    }
    auto* core = reinterpret_cast<EngineCore*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case kFrameMessage:
        if (core)
            core->drawFrame();
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT area;
        GetClientRect(window, &area);
        HBRUSH background = CreateSolidBrush(RGB(0xF3, 0xF5, 0xF7));
        FillRect(dc, &area, background);
        DeleteObject(background);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0x00, 0x69, 0x5C));
        RECT upper = area;
        upper.bottom = (area.top + area.bottom) / 2;
        RECT lower = area;
        lower.top = upper.bottom;
        DrawTextW(dc, L"THE VORNAK", -1, &upper, DT_CENTER | DT_BOTTOM | DT_SINGLELINE);
        DrawTextW(dc, L"Win32 stand-in engine: the application library is not run here", -1,
                  &lower, DT_CENTER | DT_TOP | DT_SINGLELINE);
        EndPaint(window, &paint);
        return 0;
    }
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

void UiEngine::ReloadSystemFonts() {
    report("system fonts reloaded.");
}

void* EngineView::nativeWindow() const {
    return m_core.viewWindow();
}

std::optional<intptr_t> EngineViewController::HandleTopLevelWindowProc(void*, unsigned, uintptr_t,
                                                                       intptr_t) {
    return std::nullopt;  // nothing of the top-level window concerns a placeholder
}

}  // namespace engine
