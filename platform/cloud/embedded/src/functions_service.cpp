// Callable functions served in-process: a registry of named handlers.

#include <map>

#include "core.h"

namespace cloud::embedded {

namespace {

class FunctionsRegistry final : public FunctionsService,
                                public std::enable_shared_from_this<FunctionsRegistry> {
public:
    explicit FunctionsRegistry(std::shared_ptr<Core> core) : m_core(std::move(core)) {}

    // An empty handler withdraws the function.
    void registerFunction(std::string name,
                          std::function<QCoro::Task<Value>(Map)> handler) override {
        if (handler) {
            m_handlers[std::move(name)] = std::move(handler);
        } else {
            m_handlers.erase(name);
        }
    }

    QCoro::Task<Value> call(std::string name, Map data) override {
        auto self = shared_from_this();
        co_await m_core->hooks().enter("functions.call", std::vector<std::string>(1, name));
        auto it = m_handlers.find(name);
        if (it == m_handlers.end())
            throw Exception(codes::kNotFound, "The callable function \"" + name +
                                                  "\" does not exist on this backend.");
        // A copy: the handler's coroutine refers to it, and the registry may change meanwhile.
        auto handler = it->second;
        co_return co_await handler(std::move(data));
    }

private:
    std::shared_ptr<Core> m_core;
    std::map<std::string, std::function<QCoro::Task<Value>(Map)>> m_handlers;
};

}  // namespace

std::shared_ptr<FunctionsService> makeFunctionsBackend(std::shared_ptr<Core> core) {
    return std::make_shared<FunctionsRegistry>(std::move(core));
}

}  // namespace cloud::embedded
