// The registrar bookkeeping of UiEngine; shared by every engine implementation (no Qt here).
#include "engine/engine.h"

namespace engine {

UiEngine::UiEngine(EngineCore& core) : m_core(core) {}
UiEngine::~UiEngine() = default;

PluginRegistrar* UiEngine::GetRegistrarForPlugin(const std::string& name) {
    auto it = m_registrars.find(name);
    if (it == m_registrars.end()) {
        it = m_registrars.emplace(name, std::make_unique<PluginRegistrar>(name)).first;
        m_order.push_back(name);
    }
    return it->second.get();
}

std::vector<std::string> UiEngine::RegisteredPluginNames() const {
    return m_order;
}

const PluginRegistrar* UiEngine::findRegistrar(const std::string& name) const {
    auto it = m_registrars.find(name);
    return it == m_registrars.end() ? nullptr : it->second.get();
}

}  // namespace engine
