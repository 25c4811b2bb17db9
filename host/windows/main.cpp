// THE VORNAK on Windows: one window with the UI engine, which loads the application library
// from the "data" folder beside the executable.
#include <windows.h>

#include <objbase.h>

#include "debug_console.h"
#include "engine/engine.h"
#include "host_window.h"
#include "launch_arguments.h"

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
    // Output goes to the prompt that started the program, or to a console of its own when it
    // runs under a debugger.
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent())
        OpenDebugConsole();

    // The engine's platform code expects a single-threaded COM apartment on this thread.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    engine::EngineProject project("data");
    project.entrypointArguments = CollectLaunchArguments();

    HostWindow window(project);
    if (!window.CreateNativeWindow(L"ostrel_vodovi_doreva_rava", {10, 10}, {1280, 720}))
        return 1;
    window.SetQuitOnDestroy(true);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    CoUninitialize();
    return 0;
}
