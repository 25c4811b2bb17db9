#pragma once

// State shared by the embedded services: the database, the hooks, the clock.

#include <memory>
#include <string>

#include "cloud/embedded/embedded_backend.h"
#include "sqlite.h"

namespace cloud::embedded {

class DocumentStore;
class AccessGuard;

class Core {
public:
    explicit Core(EmbeddedOptions options);
    ~Core();

    const EmbeddedOptions& options() const { return m_options; }
    Database& db() { return m_db; }
    Hooks& hooks() { return m_hooks; }
    int64_t nowMicros() const;
    // 20 random letters and digits.
    std::string randomId();
    DocumentStore& documents() { return *m_documents; }
    // The access rules client requests pass, or nothing when they are off.
    AccessGuard* access() const { return m_access.get(); }
    void setAccess(std::unique_ptr<AccessGuard> access);

private:
    EmbeddedOptions m_options;
    Database m_db;
    Hooks m_hooks;
    std::unique_ptr<DocumentStore> m_documents;
    std::unique_ptr<AccessGuard> m_access;
};

// Schema of each store; all are created when the database opens.
void createDocumentSchema(Database& db);
void createAuthSchema(Database& db);
void createObjectSchema(Database& db);

// Service objects over the shared core.
std::shared_ptr<DocumentBackend> makeDocumentBackend(std::shared_ptr<Core> core);
std::shared_ptr<AuthBackend> makeAuthBackend(std::shared_ptr<Core> core);
std::shared_ptr<StorageBackend> makeStorageBackend(std::shared_ptr<Core> core);
class FunctionsService;
std::shared_ptr<FunctionsService> makeFunctionsBackend(std::shared_ptr<Core> core);

class FunctionsService : public FunctionsBackend {
public:
    virtual void registerFunction(std::string name,
                                  std::function<QCoro::Task<Value>(Map)> handler) = 0;
};

}  // namespace cloud::embedded
