// THE VORNAK itself, started as a user would start it, watched from outside: its window, the
// stand-in engine's report on stderr, its exit code and its resources.
#include <windows.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

constexpr auto kTimeout = 20s;

std::wstring ExecutableFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

std::wstring ProgramPath() {
    return ExecutableFolder() + L"THE VORNAK.exe";
}

bool WaitUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + kTimeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        Sleep(20);
    }
    return true;
}

std::string ReadWholeFile(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    std::string text;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0)
        text.append(buffer, read);
    CloseHandle(file);
    return text;
}

std::string Utf8(const std::wstring& text) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, result.data(), length, nullptr, nullptr);
    result.resize(static_cast<size_t>(length - 1));
    return result;
}

// The program run from a working folder of its own, its stderr and stdout in a file there.
class Program {
public:
    Program() {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        m_folder = std::wstring(temp) + L"ostrel-program-test-" + std::to_wstring(GetCurrentProcessId()) +
                   L"-" + std::to_wstring(GetTickCount64());
        CreateDirectoryW(m_folder.c_str(), nullptr);
        // A "data" folder in the working folder that holds no application library: the
        // program must not take it for the one beside it.
        CreateDirectoryW((m_folder + L"\\data").c_str(), nullptr);
        m_output = m_folder + L"\\output.txt";
    }
    ~Program() {
        if (m_process.hProcess) {
            if (WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT)
                TerminateProcess(m_process.hProcess, 99);
            CloseHandle(m_process.hProcess);
            CloseHandle(m_process.hThread);
        }
        DeleteFileW(m_output.c_str());
        RemoveDirectoryW((m_folder + L"\\data").c_str());
        RemoveDirectoryW(m_folder.c_str());
    }

    // `arguments` follow the program name on the command line as they are.
    bool Start(const std::wstring& arguments) {
        SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
        HANDLE output = CreateFileW(m_output.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (output == INVALID_HANDLE_VALUE)
            return false;
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = output;
        startup.hStdError = output;
        std::wstring commandLine = L"\"" + ProgramPath() + L"\" " + arguments;
        const BOOL started = CreateProcessW(ProgramPath().c_str(), commandLine.data(), nullptr, nullptr,
                                            TRUE, 0, nullptr, m_folder.c_str(), &startup, &m_process);
        CloseHandle(output);
        return started != 0;
    }

    std::string Output() const { return ReadWholeFile(m_output); }

    bool OutputContains(const std::string& text) {
        return WaitUntil([&] { return Output().find(text) != std::string::npos; });
    }

    // The program's top-level window of the host's class, or null.
    HWND Window() const {
        struct Search {
            DWORD process;
            HWND found;
        } search{m_process.dwProcessId, nullptr};
        EnumWindows(
            [](HWND window, LPARAM parameter) -> BOOL {
                auto* s = reinterpret_cast<Search*>(parameter);
                DWORD process = 0;
                GetWindowThreadProcessId(window, &process);
                wchar_t name[64] = {};
                GetClassNameW(window, name, 64);
                if (process == s->process && std::wcscmp(name, L"APP_RUNNER_WIN32_WINDOW") == 0) {
                    s->found = window;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

    // The exit code, or STILL_ACTIVE when it did not end in time.
    DWORD WaitForExit() {
        if (WaitForSingleObject(m_process.hProcess, DWORD(std::chrono::milliseconds(kTimeout).count())) !=
            WAIT_OBJECT_0)
            return STILL_ACTIVE;
        DWORD code = STILL_ACTIVE;
        GetExitCodeProcess(m_process.hProcess, &code);
        return code;
    }

private:
    std::wstring m_folder;
    std::wstring m_output;
    PROCESS_INFORMATION m_process{};
};

TEST(Program, ShowsItsWindowFindsDataBesideItselfAndExitsWithZeroWhenClosed) {
    Program program;
    ASSERT_TRUE(program.Start(std::wstring(L"a \"b c\" na\u00efra ") + wchar_t(0xD800)));

    HWND window = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (window = program.Window()) && IsWindowVisible(window); }))
        << program.Output();
    wchar_t title[64] = {};
    GetWindowTextW(window, title, 64);
    EXPECT_STREQ(title, L"ostrel_vodovi_doreva_rava");
    RECT rect{};
    GetWindowRect(window, &rect);
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.top, 10);
    EXPECT_EQ(rect.right - rect.left, 1280);
    EXPECT_EQ(rect.bottom - rect.top, 720);

    const std::string library = Utf8(ExecutableFolder()) + "data\\app.so found";
    EXPECT_TRUE(program.OutputContains(library)) << program.Output();
    EXPECT_TRUE(program.OutputContains("entry-point arguments: [a][b c][na\xc3\xafra][]\r\n"))
        << program.Output();
    EXPECT_TRUE(program.OutputContains(
        "plugins registered: [documents][connectivity][file_selection][auth][backend_core]"
        "[storage][thermal_printer][pdf_printing][sharing][bluetooth_le][url_launcher]\r\n"))
        << program.Output();
    // Shown only once the first frame was drawn.
    EXPECT_TRUE(program.OutputContains("first frame drawn.")) << program.Output();

    SendMessageW(window, WM_FONTCHANGE, 0, 0);
    EXPECT_TRUE(program.OutputContains("system fonts reloaded.")) << program.Output();

    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.WaitForExit(), 0u) << program.Output();
}

// Wine takes a process's DPI from this value when the process starts.
class ProgramAtDpi : public testing::TestWithParam<std::pair<DWORD, RECT>> {
protected:
    static constexpr const wchar_t* kDesktop = L"Control Panel\\Desktop";

    void SetUp() override {
        DWORD size = sizeof(m_previous);
        m_hadPrevious = RegGetValueW(HKEY_CURRENT_USER, kDesktop, L"LogPixels", RRF_RT_REG_DWORD,
                                     nullptr, &m_previous, &size) == ERROR_SUCCESS;
        const DWORD dpi = GetParam().first;
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kDesktop, L"LogPixels", REG_DWORD, &dpi, sizeof(dpi)),
                  ERROR_SUCCESS);
        // Physical pixels of the other program's window, not ones scaled to this process.
        m_awareness = SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE);
    }
    void TearDown() override {
        if (m_awareness)
            SetThreadDpiAwarenessContext(m_awareness);
        if (m_hadPrevious)
            RegSetKeyValueW(HKEY_CURRENT_USER, kDesktop, L"LogPixels", REG_DWORD, &m_previous,
                            sizeof(m_previous));
        else
            RegDeleteKeyValueW(HKEY_CURRENT_USER, kDesktop, L"LogPixels");
    }

    DWORD m_previous = 0;
    bool m_hadPrevious = false;
    DPI_AWARENESS_CONTEXT m_awareness = nullptr;
};

TEST_P(ProgramAtDpi, ScalesItsPlacementByTheMonitorDpi) {
    Program program;
    ASSERT_TRUE(program.Start(L""));
    HWND window = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (window = program.Window()) && IsWindowVisible(window); }))
        << program.Output();
    RECT rect{};
    GetWindowRect(window, &rect);
    const RECT& expected = GetParam().second;
    EXPECT_EQ(rect.left, expected.left);
    EXPECT_EQ(rect.top, expected.top);
    EXPECT_EQ(rect.right, expected.right);
    EXPECT_EQ(rect.bottom, expected.bottom);
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.WaitForExit(), 0u) << program.Output();
}

INSTANTIATE_TEST_SUITE_P(Dpis, ProgramAtDpi,
                         testing::Values(std::pair<DWORD, RECT>{120, {12, 12, 1612, 912}},
                                         std::pair<DWORD, RECT>{144, {15, 15, 1935, 1095}}),
                         [](const testing::TestParamInfo<std::pair<DWORD, RECT>>& info) {
                             return std::to_string(info.param.first) + "Dpi";
                         });

TEST(Program, ExitsWithOneAndNoWindowWhenTheEngineCannotStart) {
    SetEnvironmentVariableW(L"OSTREL_STANDIN_ENGINE_FAIL", L"1");
    Program program;
    const bool started = program.Start(L"");
    SetEnvironmentVariableW(L"OSTREL_STANDIN_ENGINE_FAIL", nullptr);
    ASSERT_TRUE(started);
    EXPECT_EQ(program.WaitForExit(), 1u) << program.Output();
    EXPECT_EQ(program.Window(), nullptr);
    EXPECT_NE(program.Output().find("not started"), std::string::npos) << program.Output();
}

// The program file's resources, read without running it.
class ProgramResources : public testing::Test {
protected:
    void SetUp() override {
        m_module = LoadLibraryExW(ProgramPath().c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(m_module, nullptr);
    }
    void TearDown() override {
        if (m_module)
            FreeLibrary(m_module);
    }
    std::string Resource(LPCWSTR name, LPCWSTR type) {
        HRSRC found = FindResourceW(m_module, name, type);
        if (!found)
            return {};
        HGLOBAL loaded = LoadResource(m_module, found);
        return std::string(static_cast<const char*>(LockResource(loaded)), SizeofResource(m_module, found));
    }

    HMODULE m_module = nullptr;
};

TEST_F(ProgramResources, ManifestAsksForNoElevationPerMonitorDpiAndWindows10) {
    const std::string manifest = Resource(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    for (const char* expected : {"level=\"asInvoker\"", "uiAccess=\"false\"", ">PerMonitorV2<",
                                 "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"})
        EXPECT_NE(manifest.find(expected), std::string::npos) << expected << "\n" << manifest;
}

TEST_F(ProgramResources, IconGroup101HoldsNineSizesOf32Bits) {
    const std::string group = Resource(MAKEINTRESOURCEW(101), MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
    ASSERT_GE(group.size(), 6u);
#pragma pack(push, 2)
    struct Entry {
        BYTE width, height, colours, reserved;
        WORD planes, bitCount;
        DWORD bytes;
        WORD id;
    };
#pragma pack(pop)
    WORD count = 0;
    std::memcpy(&count, group.data() + 4, 2);
    ASSERT_EQ(count, 9);
    ASSERT_EQ(group.size(), 6 + 9 * sizeof(Entry));
    std::vector<int> sizes;
    for (int i = 0; i < count; ++i) {
        Entry entry;
        std::memcpy(&entry, group.data() + 6 + i * sizeof(Entry), sizeof(Entry));
        sizes.push_back(entry.width == 0 ? 256 : entry.width);
        EXPECT_EQ(entry.bitCount, 32);
        EXPECT_EQ(entry.width, entry.height);
    }
    EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 64, 96, 128, 192, 256}));
}

TEST_F(ProgramResources, VersionBlockNamesTheProgramInUsEnglishWithCodePage1252) {
    const std::string block = Resource(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(16));  // RT_VERSION
    ASSERT_FALSE(block.empty());
    std::vector<char> copy(block.begin(), block.end());

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(copy.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000001u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00000001u);

    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueW(copy.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(translation[0], 0x0409);
    EXPECT_EQ(translation[1], 1252);

    const std::pair<const wchar_t*, const wchar_t*> strings[] = {
        {L"CompanyName", L"OSTREL DEDIDO DORA"}, {L"FileDescription", L"THE VORNAK"},
        {L"FileVersion", L"1.0.0+1"},            {L"InternalName", L"THE VORNAK"},
        {L"OriginalFilename", L"THE VORNAK.exe"}, {L"ProductName", L"THE VORNAK"},
        {L"ProductVersion", L"1.0.0+1"}};
    for (const auto& [name, expected] : strings) {
        wchar_t* value = nullptr;
        const std::wstring path = std::wstring(L"\\StringFileInfo\\040904e4\\") + name;
        ASSERT_TRUE(VerQueryValueW(copy.data(), path.c_str(), reinterpret_cast<void**>(&value), &length))
            << Utf8(name);
        EXPECT_STREQ(value, expected) << Utf8(name);
    }
}

}  // namespace
