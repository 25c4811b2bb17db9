#pragma once

namespace engine {
class UiEngine;
}

// Hands every platform plugin its registrar, in a fixed order.
void RegisterAllPlugins(engine::UiEngine* engine);
