/*
 * Pairs a function name with a shared backend, so that a call needs only its arguments.
 */
#pragma once

#include <memory>
#include <string>

#include <qcoro/qcorotask.h>

#include "cloud/backend.h"

namespace cloud {

class HttpsCallable {
public:
    HttpsCallable(std::shared_ptr<FunctionsBackend> backend, std::string name)
        : m_backend(std::move(backend)), m_name(std::move(name)) {}
    [[nodiscard]] QCoro::Task<Value> call(Map data = {}) const;

private:
    std::shared_ptr<FunctionsBackend> m_backend;
    std::string m_name;
};

class Functions {
public:
    explicit Functions(std::shared_ptr<FunctionsBackend> backend) : m_backend(std::move(backend)) {}
    static Functions& instance();
    // Contacts nothing yet; the returned object holds its own share of the backend, so it may
    // outlive this one.
    HttpsCallable httpsCallable(std::string name) const {
        return HttpsCallable(m_backend, std::move(name));
    }

private:
    std::shared_ptr<FunctionsBackend> m_backend;
};

}  // namespace cloud
