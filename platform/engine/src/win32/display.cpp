// What every engine on Windows tells the host about the display and its console.
#include <windows.h>

#include <shellscalingapi.h>

#include <cstdio>
#include <iostream>

#include "engine/engine.h"

namespace engine {

unsigned MonitorDpi(void* monitor) {
    UINT dpiX = 0;
    UINT dpiY = 0;
    if (monitor &&
        SUCCEEDED(::GetDpiForMonitor(static_cast<HMONITOR>(monitor), MDT_EFFECTIVE_DPI, &dpiX, &dpiY)) &&
        dpiX > 0)
        return dpiX;
    // Systems without per-monitor DPI: the screen's.
    HDC screen = ::GetDC(nullptr);
    const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen)
        ::ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<unsigned>(dpi) : 96;
}

void ResyncOutputStreams() {
    // The C++ streams write through the C streams the host has just reopened; a failed write
    // before the console existed must not leave them silent.
    std::ios::sync_with_stdio(true);
    std::cout.clear();
    std::cerr.clear();
    std::clog.clear();
}

}  // namespace engine
