// The public controller on top of an engine core. Each engine has its own engine_core.h (the
// Qt one in src/, the Win32 stand-in's in src/win32/) on its include path.
#include "engine/engine.h"
#include "engine_core.h"

namespace engine {

void UiEngine::SetNextFrameCallback(std::function<void()> callback) {
    m_core.setNextFrameCallback(std::move(callback));
}

EngineViewController::EngineViewController(int width, int height, const EngineProject& project)
    : m_core(EngineCore::start(width, height, project)) {}

EngineViewController::~EngineViewController() = default;

UiEngine* EngineViewController::engine() {
    return m_core ? &m_core->uiEngine() : nullptr;
}

EngineView* EngineViewController::view() {
    return m_core ? &m_core->view() : nullptr;
}

void EngineViewController::ForceRedraw() {
    if (m_core)
        m_core->forceRedraw();
}

}  // namespace engine
