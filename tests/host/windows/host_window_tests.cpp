#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "host_window.h"
#include "test_engine/test_engine.h"

namespace {

constexpr const wchar_t* kClassName = L"APP_RUNNER_WIN32_WINDOW";
constexpr const wchar_t* kTitle = L"ostrel_vodovi_doreva_rava";
constexpr const wchar_t* kThemeKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

bool ClassRegistered() {
    WNDCLASSEXW info{};
    info.cbSize = sizeof(info);
    return GetClassInfoExW(GetModuleHandleW(nullptr), kClassName, &info) != 0;
}

RECT WindowRect(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

std::wstring Text(HWND window) {
    wchar_t buffer[256] = {};
    GetWindowTextW(window, buffer, 256);
    return buffer;
}

std::wstring ClassName(HWND window) {
    wchar_t buffer[256] = {};
    GetClassNameW(window, buffer, 256);
    return buffer;
}

class HostWindowTest : public testing::Test {
protected:
    void SetUp() override { test_engine::reset(); }
    void TearDown() override {
        m_windows.clear();
        test_engine::reset();
    }

    HostWindow& NewWindow() {
        m_windows.push_back(std::make_unique<HostWindow>(engine::EngineProject("data")));
        return *m_windows.back();
    }
    HostWindow& CreatedWindow() {
        HostWindow& window = NewWindow();
        EXPECT_TRUE(window.CreateNativeWindow(kTitle, {10, 10}, {1280, 720}));
        return window;
    }

    std::vector<std::unique_ptr<HostWindow>> m_windows;
};

struct Placement {
    unsigned dpi;
    RECT expected;  // left, top, right, bottom in physical pixels
};

class HostWindowPlacementTest : public HostWindowTest,
                                public testing::WithParamInterface<Placement> {};

TEST_P(HostWindowPlacementTest, ScalesOriginAndSizeByTheMonitorDpiAndStartsHidden) {
    test_engine::state().dpi = GetParam().dpi;
    HostWindow& window = CreatedWindow();
    HWND handle = window.GetHandle();
    ASSERT_NE(handle, nullptr);

    const RECT rect = WindowRect(handle);
    const RECT& expected = GetParam().expected;
    EXPECT_EQ(rect.left, expected.left);
    EXPECT_EQ(rect.top, expected.top);
    EXPECT_EQ(rect.right, expected.right);
    EXPECT_EQ(rect.bottom, expected.bottom);
    EXPECT_EQ(test_engine::state().dpiMonitor, MonitorFromPoint({10, 10}, MONITOR_DEFAULTTONEAREST));

    EXPECT_EQ(Text(handle), kTitle);
    EXPECT_EQ(ClassName(handle), kClassName);
    EXPECT_NE(GetClassLongPtrW(handle, GCLP_HICON), 0u) << "the class has the program icon";
    EXPECT_EQ(GetWindowLongW(handle, GWL_STYLE) & WS_OVERLAPPEDWINDOW, LONG(WS_OVERLAPPEDWINDOW));
    EXPECT_FALSE(IsWindowVisible(handle));
}

INSTANTIATE_TEST_SUITE_P(Dpis, HostWindowPlacementTest,
                         testing::Values(Placement{96, {10, 10, 1290, 730}},
                                         Placement{120, {12, 12, 1612, 912}},
                                         Placement{144, {15, 15, 1935, 1095}}),
                         [](const testing::TestParamInfo<Placement>& info) {
                             return std::to_string(info.param.dpi) + "Dpi";
                         });

TEST_F(HostWindowTest, HostsTheEngineViewAndShowsOnlyAfterTheFirstFrame) {
    HostWindow& window = CreatedWindow();
    HWND handle = window.GetHandle();
    const test_engine::State& engine = test_engine::state();

    const RECT client = window.ClientArea();
    EXPECT_EQ(engine.controllersCreated, 1);
    EXPECT_EQ(engine.width, client.right - client.left);
    EXPECT_EQ(engine.height, client.bottom - client.top);
    EXPECT_EQ(engine.redraws, 1);
    ASSERT_NE(engine.view, nullptr);
    EXPECT_EQ(GetParent(engine.view), handle);
    RECT viewRect{};
    GetClientRect(engine.view, &viewRect);
    EXPECT_EQ(viewRect.right, client.right);
    EXPECT_EQ(viewRect.bottom, client.bottom);

    EXPECT_FALSE(IsWindowVisible(handle));
    test_engine::drawFrame();
    EXPECT_TRUE(IsWindowVisible(handle));
}

TEST_F(HostWindowTest, ActivationPutsTheKeyboardFocusIntoTheView) {
    HWND handle = CreatedWindow().GetHandle();
    test_engine::drawFrame();
    SetFocus(handle);
    ASSERT_NE(GetFocus(), test_engine::state().view);
    EXPECT_EQ(SendMessageW(handle, WM_ACTIVATE, WA_ACTIVE, 0), 0);
    EXPECT_EQ(GetFocus(), test_engine::state().view);
}

TEST_F(HostWindowTest, CreatingAgainReplacesTheWindowAndItsEngine) {
    HostWindow& window = CreatedWindow();
    HWND first = window.GetHandle();
    ASSERT_TRUE(window.CreateNativeWindow(kTitle, {10, 10}, {1280, 720}));
    EXPECT_FALSE(IsWindow(first));
    EXPECT_TRUE(IsWindow(window.GetHandle()));
    EXPECT_EQ(test_engine::state().controllersCreated, 2);
    EXPECT_EQ(test_engine::state().controllersAlive, 1);
}

TEST_F(HostWindowTest, RegistersThePluginsInTheirFixedOrder) {
    CreatedWindow();
    ASSERT_NE(test_engine::state().engine, nullptr);
    const std::vector<std::string> expected = {
        "documents",    "connectivity", "file_selection",  "auth",
        "backend_core", "storage",      "thermal_printer", "pdf_printing",
        "sharing",      "bluetooth_le", "url_launcher"};
    EXPECT_EQ(test_engine::state().engine->RegisteredPluginNames(), expected);
}

TEST_F(HostWindowTest, FailsWhenTheEngineCannotStart) {
    test_engine::state().failStart = true;
    HostWindow& window = NewWindow();
    EXPECT_FALSE(window.CreateNativeWindow(kTitle, {10, 10}, {1280, 720}));
    EXPECT_EQ(test_engine::state().controllersCreated, 1);
    m_windows.clear();
    EXPECT_FALSE(ClassRegistered());
}

struct FontChange {
    const char* name;
    UINT answeredMessage;
    LRESULT expectedResult;
    int expectedReloads;
};

class HostWindowFontChangeTest : public HostWindowTest,
                                 public testing::WithParamInterface<FontChange> {};

TEST_P(HostWindowFontChangeTest, OffersTheMessageToTheEngineFirst) {
    HWND handle = CreatedWindow().GetHandle();
    test_engine::State& engine = test_engine::state();
    engine.answeredMessage = GetParam().answeredMessage;
    engine.answer = 77;
    const int offeredBefore = engine.offeredMessages;

    EXPECT_EQ(SendMessageW(handle, WM_FONTCHANGE, 0, 0), GetParam().expectedResult);
    EXPECT_EQ(engine.offeredMessages, offeredBefore + 1);
    EXPECT_EQ(engine.fontReloads, GetParam().expectedReloads);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, HostWindowFontChangeTest,
    testing::Values(FontChange{"EngineLeavesItToTheWindow", 0, 0, 1},
                    FontChange{"EngineAnswersItself", WM_FONTCHANGE, 77, 0}),
    [](const testing::TestParamInfo<FontChange>& info) { return std::string(info.param.name); });

TEST_F(HostWindowTest, TakesTheRectangleSuggestedOnADpiChangeAndRefitsTheContent) {
    HostWindow& window = CreatedWindow();
    HWND handle = window.GetHandle();
    RECT suggested{20, 30, 20 + 1920, 30 + 1080};
    EXPECT_EQ(SendMessageW(handle, WM_DPICHANGED, MAKEWPARAM(144, 144),
                           reinterpret_cast<LPARAM>(&suggested)),
              0);

    const RECT rect = WindowRect(handle);
    EXPECT_EQ(rect.left, 20);
    EXPECT_EQ(rect.top, 30);
    EXPECT_EQ(rect.right, 1940);
    EXPECT_EQ(rect.bottom, 1110);
    // The window moved and resized: the content follows the new client area.
    const RECT client = window.ClientArea();
    RECT viewRect{};
    GetClientRect(test_engine::state().view, &viewRect);
    EXPECT_EQ(viewRect.right, client.right);
    EXPECT_EQ(viewRect.bottom, client.bottom);
}

TEST_F(HostWindowTest, UnregistersTheClassOnlyWhenTheLastWindowObjectGoes) {
    CreatedWindow();
    HostWindow& second = CreatedWindow();
    ASSERT_TRUE(ClassRegistered());

    // Closed by the user: the native window goes, the object and the class stay.
    DestroyWindow(second.GetHandle());
    EXPECT_EQ(second.GetHandle(), nullptr);
    EXPECT_TRUE(ClassRegistered());

    m_windows.erase(m_windows.begin());
    EXPECT_TRUE(ClassRegistered());
    m_windows.clear();
    EXPECT_FALSE(ClassRegistered());

    // A new window registers it again.
    CreatedWindow();
    EXPECT_TRUE(ClassRegistered());
}

TEST_F(HostWindowTest, ClosingDropsTheEngineAndQuitsOnlyWhenAsked) {
    struct Case {
        bool quitOnDestroy;
        bool expectQuit;
    };
    for (const Case& c : {Case{false, false}, Case{true, true}}) {
        HostWindow& window = CreatedWindow();
        window.SetQuitOnDestroy(c.quitOnDestroy);
        const int alive = test_engine::state().controllersAlive;
        DestroyWindow(window.GetHandle());
        EXPECT_EQ(test_engine::state().controllersAlive, alive - 1);

        MSG message{};
        const bool quit = PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0;
        EXPECT_EQ(quit, c.expectQuit) << "quit on destroy " << c.quitOnDestroy;
        if (quit) {
            EXPECT_EQ(message.wParam, 0u);
        }
    }
}

// The title-bar theme, seen where it is asked for: Wine draws no difference.
struct AttributeCall {
    DWORD attribute;
    BOOL value;
    DWORD size;
};
std::vector<AttributeCall> g_attributeCalls;

HRESULT WINAPI RecordAttribute(HWND, DWORD attribute, LPCVOID value, DWORD size) {
    g_attributeCalls.push_back({attribute, *static_cast<const BOOL*>(value), size});
    return S_OK;
}

struct Theme {
    const char* name;
    bool stored;
    DWORD appsUseLightTheme;
    std::vector<BOOL> darkRequests;  // the values sent with attribute 20
};

class HostWindowThemeTest : public HostWindowTest, public testing::WithParamInterface<Theme> {
protected:
    void SetUp() override {
        HostWindowTest::SetUp();
        g_attributeCalls.clear();
        m_previous = Win32Window::ReplaceWindowAttributeSetter(RecordAttribute);
    }
    void TearDown() override {
        HostWindowTest::TearDown();
        Win32Window::ReplaceWindowAttributeSetter(m_previous);
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kThemeKey, L"AppsUseLightTheme");
    }

    static void Store(const Theme& theme) {
        if (theme.stored) {
            ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kThemeKey, L"AppsUseLightTheme",
                                      REG_DWORD, &theme.appsUseLightTheme, sizeof(DWORD)),
                      ERROR_SUCCESS);
        } else {
            RegDeleteKeyValueW(HKEY_CURRENT_USER, kThemeKey, L"AppsUseLightTheme");
        }
    }
    static std::vector<BOOL> DarkRequests() {
        std::vector<BOOL> values;
        for (const AttributeCall& call : g_attributeCalls) {
            EXPECT_EQ(call.attribute, 20u);
            EXPECT_EQ(call.size, 4u);
            values.push_back(call.value);
        }
        return values;
    }

    Win32Window::WindowAttributeSetter m_previous = nullptr;
};

TEST_P(HostWindowThemeTest, FollowsTheStoredAppModeAtCreationAndOnColourisationChanges) {
    Store(GetParam());
    HWND handle = CreatedWindow().GetHandle();
    EXPECT_EQ(DarkRequests(), GetParam().darkRequests);

    // The user switches: dark when the value was light, light otherwise.
    g_attributeCalls.clear();
    const Theme switched{"", true, GetParam().stored && GetParam().appsUseLightTheme == 0 ? 1u : 0u,
                         {}};
    Store(switched);
    EXPECT_EQ(SendMessageW(handle, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0), 0);
    EXPECT_EQ(DarkRequests(), std::vector<BOOL>{switched.appsUseLightTheme == 0 ? TRUE : FALSE});
}

INSTANTIATE_TEST_SUITE_P(Values, HostWindowThemeTest,
                         testing::Values(Theme{"Dark", true, 0, {TRUE}},
                                         Theme{"Light", true, 1, {FALSE}},
                                         Theme{"Missing", false, 0, {}}),
                         [](const testing::TestParamInfo<Theme>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
