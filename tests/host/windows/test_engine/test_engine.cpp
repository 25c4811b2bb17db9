/*
 * Implements the engine's interface on top of one shared State: a test sets fields there, and the
 * calls below answer from it or record into it. A controller that starts owns an EngineCore, which
 * holds the UI engine, the view and a real window. g_last points at the newest such core, so
 * drawFrame() can run its callback without being handed the controller. The pointer owns nothing
 * and is dropped when that controller dies.
 */
#include "test_engine.h"

#include <functional>
#include <memory>
#include <utility>

namespace test_engine {

namespace {
State g_state;
}

State& state() {
    return g_state;
}

void reset() {
    // Assigns in place, so references from state() stay valid. Destroy controllers first: one that
    // outlives this would take controllersAlive from 0 to -1.
    g_state = State{};
}

}  // namespace test_engine

namespace engine {

class EngineCore {
public:
    EngineCore(int width, int height)
        : uiEngine(new UiEngine(*this)), view(new EngineView(*this)) {
        // Under HWND_MESSAGE the window is message-only: a genuine handle that never shows on
        // screen, despite WS_VISIBLE.
        window = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                                 HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    ~EngineCore() {
        // Windows destroys children with their parent, so a view that was moved into another
        // window may already be gone.
        if (IsWindow(window))
            DestroyWindow(window);
    }

    std::unique_ptr<UiEngine> uiEngine;
    std::unique_ptr<EngineView> view;
    HWND window = nullptr;
    std::function<void()> nextFrame;
};

namespace {
EngineCore* g_last = nullptr;
}

unsigned MonitorDpi(void* monitor) {
    test_engine::state().dpiMonitor = monitor;
    return test_engine::state().dpi;
}

void ResyncOutputStreams() {}

void UiEngine::ReloadSystemFonts() {
    ++test_engine::state().fontReloads;
}

void UiEngine::SetNextFrameCallback(std::function<void()> callback) {
    m_core.nextFrame = std::move(callback);
}

void* EngineView::nativeWindow() const {
    return m_core.window;
}

EngineViewController::EngineViewController(int width, int height, const EngineProject&) {
    test_engine::State& state = test_engine::state();
    ++state.controllersCreated;
    state.width = width;
    state.height = height;
    // A refused start still counts as created but leaves m_core null, so engine() and view()
    // return null and the destructor undoes nothing.
    if (state.failStart)
        return;
    m_core = std::make_unique<EngineCore>(width, height);
    ++state.controllersAlive;
    state.engine = m_core->uiEngine.get();
    state.view = m_core->window;
    g_last = m_core.get();
}

EngineViewController::~EngineViewController() {
    if (!m_core)
        return;
    test_engine::State& state = test_engine::state();
    --state.controllersAlive;
    // An older controller may die after a newer one started; it must not clear the newer one's
    // pointers.
    if (g_last == m_core.get()) {
        g_last = nullptr;
        state.engine = nullptr;
        state.view = nullptr;
    }
}

UiEngine* EngineViewController::engine() {
    return m_core ? m_core->uiEngine.get() : nullptr;
}

EngineView* EngineViewController::view() {
    return m_core ? m_core->view.get() : nullptr;
}

void EngineViewController::ForceRedraw() {
    ++test_engine::state().redraws;
}

std::optional<intptr_t> EngineViewController::HandleTopLevelWindowProc(void*, unsigned message,
                                                                       uintptr_t, intptr_t) {
    test_engine::State& state = test_engine::state();
    ++state.offeredMessages;
    // Zero means no message is chosen, so message 0 itself is never answered.
    if (state.answeredMessage != 0 && message == state.answeredMessage)
        return state.answer;
    return std::nullopt;
}

}  // namespace engine

namespace test_engine {

void drawFrame() {
    if (!engine::g_last)
        return;
    // The slot is emptied before the call, so a callback can register the next frame without
    // losing it.
    if (auto callback = std::exchange(engine::g_last->nextFrame, nullptr))
        callback();
}

}  // namespace test_engine
