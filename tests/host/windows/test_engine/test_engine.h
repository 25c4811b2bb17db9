#pragma once

// A scriptable engine behind engine/engine.h for the host's window tests: it reports the DPI it
// is told to, can refuse to start, answers one chosen window message itself, and draws a frame
// only when the test says so.

#include <windows.h>

#include <cstdint>

#include "engine/engine.h"

#if defined(TEST_ENGINE_BUILD)
#define TEST_ENGINE_API __declspec(dllexport)
#else
#define TEST_ENGINE_API __declspec(dllimport)
#endif

namespace test_engine {

struct State {
    // What the engine does.
    unsigned dpi = 96;
    bool failStart = false;
    UINT answeredMessage = 0;  // a controller answers this message itself...
    intptr_t answer = 0;       // ...with this result

    // What the engine was asked.
    void* dpiMonitor = nullptr;  // the monitor of the last DPI question
    int controllersCreated = 0;
    int controllersAlive = 0;
    int width = 0;  // of the last controller
    int height = 0;
    int redraws = 0;
    int fontReloads = 0;
    int offeredMessages = 0;  // messages offered to a controller
    engine::UiEngine* engine = nullptr;  // of the last controller, while it lives
    HWND view = nullptr;
};

// Cleared before each test.
TEST_ENGINE_API State& state();
TEST_ENGINE_API void reset();
// The last controller draws a frame: its next-frame callback runs, once.
TEST_ENGINE_API void drawFrame();

}  // namespace test_engine
