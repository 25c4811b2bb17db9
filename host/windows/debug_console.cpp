#include "debug_console.h"

#include <windows.h>

#include <io.h>

#include <cstdio>
#include <iostream>

#include "engine/engine.h"

void OpenDebugConsole() {
    if (!AllocConsole())
        return;
    FILE* stream = nullptr;
    // Standard output has no fallback; standard error falls back on it.
    (void)freopen_s(&stream, "CONOUT$", "w", stdout);
    if (freopen_s(&stream, "CONOUT$", "w", stderr) != 0)
        _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
    engine::ResyncOutputStreams();
}
