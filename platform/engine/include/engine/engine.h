#pragma once

// The UI engine as the desktop host sees it. Plain C++ on purpose: the Win32 host compiles
// against this header too, so no Qt type may appear here.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#if defined(_WIN32)
#if defined(OSTREL_ENGINE_BUILD)
#define ENGINE_API __declspec(dllexport)
#else
#define ENGINE_API __declspec(dllimport)
#endif
#else
#define ENGINE_API __attribute__((visibility("default")))
#endif

namespace engine {

// Symbol the engine looks up in the application library when the project names no entry point.
inline constexpr const char* kDefaultEntryPoint = "ostrel_engine_entry";

// Where the engine finds its files and what it hands to the application's entry point.
// Relative paths are resolved against the executable's folder, not the working folder.
struct ENGINE_API EngineProject {
    explicit EngineProject(const std::string& dataFolder);

    std::string dataFolder;
    std::string assetsPath;              // <data>/assets
    std::string icuDataPath;             // <data>/icudtl.dat
    std::string applicationLibraryPath;  // <data>/libapp.so, or <data>\app.so on Windows
    std::string entrypoint;              // empty: kDefaultEntryPoint
    std::vector<std::string> entrypointArguments;
};

// The services one plugin offers, keyed by their exact static type: find<Base>() sees only what
// was published as Base, not a Derived published under its own type.
class PluginRegistrar {
public:
    explicit PluginRegistrar(std::string name) : m_name(std::move(name)) {}
    PluginRegistrar(const PluginRegistrar&) = delete;
    PluginRegistrar& operator=(const PluginRegistrar&) = delete;

    const std::string& name() const { return m_name; }

    // A later publish of the same type replaces the earlier one.
    template <class T>
    void publish(std::shared_ptr<T> service) {
        m_services[std::type_index(typeid(T))] = std::shared_ptr<void>(std::move(service));
    }

    template <class T>
    std::shared_ptr<T> find() const {
        auto it = m_services.find(std::type_index(typeid(T)));
        if (it == m_services.end())
            return nullptr;
        return std::static_pointer_cast<T>(it->second);
    }

private:
    std::string m_name;
    std::map<std::type_index, std::shared_ptr<void>> m_services;
};

class EngineCore;

// The running engine: the plugin registrars and the few engine-wide requests of the host.
class ENGINE_API UiEngine {
public:
    UiEngine(const UiEngine&) = delete;
    UiEngine& operator=(const UiEngine&) = delete;
    ~UiEngine();

    // The registrar of a plugin, created on first request; the pointer lives as long as the engine.
    PluginRegistrar* GetRegistrarForPlugin(const std::string& name);
    // Registration names in the order they were first requested.
    std::vector<std::string> RegisteredPluginNames() const;

    void ReloadSystemFonts();
    // Called once, when the application's content is ready for its first frame.
    void SetNextFrameCallback(std::function<void()> callback);

    // A service published on the named registrar, or nullptr.
    template <class T>
    std::shared_ptr<T> service(const std::string& name) const {
        const PluginRegistrar* registrar = findRegistrar(name);
        return registrar ? registrar->find<T>() : nullptr;
    }

private:
    friend class EngineCore;
    explicit UiEngine(EngineCore& core);
    const PluginRegistrar* findRegistrar(const std::string& name) const;

    EngineCore& m_core;
    std::map<std::string, std::unique_ptr<PluginRegistrar>> m_registrars;
    std::vector<std::string> m_order;
};

// The surface the engine draws into.
class ENGINE_API EngineView {
public:
    EngineView(const EngineView&) = delete;
    EngineView& operator=(const EngineView&) = delete;

    // The platform window: an HWND on Windows (either engine), a QWindow* elsewhere.
    void* nativeWindow() const;

private:
    friend class EngineCore;
    explicit EngineView(EngineCore& core) : m_core(core) {}
    EngineCore& m_core;
};

// Starts an engine for a project: loads the application library and runs its entry point on the
// next event-loop turn. engine() and view() are null when it could not start (reason on stderr).
class ENGINE_API EngineViewController {
public:
    EngineViewController(int width, int height, const EngineProject& project);
    ~EngineViewController();
    EngineViewController(const EngineViewController&) = delete;
    EngineViewController& operator=(const EngineViewController&) = delete;

    UiEngine* engine();
    EngineView* view();
    void ForceRedraw();
    // Lets the engine answer a message of the host's top-level window first (Win32 only).
    std::optional<intptr_t> HandleTopLevelWindowProc(void* hwnd, unsigned message, uintptr_t wparam,
                                                     intptr_t lparam);

private:
    std::unique_ptr<EngineCore> m_core;
};

#if defined(_WIN32)
// The DPI of a monitor (an HMONITOR); 96 when the system cannot tell.
ENGINE_API unsigned MonitorDpi(void* monitor);
// Makes the engine's own output streams follow a console the host opened after start-up.
ENGINE_API void ResyncOutputStreams();
#endif

}  // namespace engine
