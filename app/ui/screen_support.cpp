/*
 * Gives screens a data service, counts their running tasks and reads the places of a company.
 * startCountedTask wraps the task in a coroutine whose local guard raises the counter and lowers
 * it again when the task ends or throws. The counter has to live as long as the owner, whose
 * guarded pointer decides whether it may still be touched.
 */
#include "screen_support.h"

#include <QPointer>

#include <exception>
#include <functional>
#include <string>

#include <async/async.h>

#include "models/account_documents.h"
#include "services/database/database_service.h"
#include "services/diagnostics.h"
#include "services/service_error.h"

namespace ostrel {

std::shared_ptr<DatabaseService> makeScreenDatabaseService(const char* screen) {
    try {
        return std::make_shared<DatabaseService>();
    } catch (const std::exception& e) {
        log(std::string(screen) + ": NO BACKEND: " + e.what());
    }
    return nullptr;
}

namespace {

// Holds one count while the owner lives.
class CountedStep {
public:
    // With no owner left at the start, the counter is never touched, neither here nor in the
    // destructor.
    CountedStep(QObject* owner, int* counter) : m_owner(owner), m_counter(counter) {
        if (m_owner)
            ++*m_counter;
        else
            m_counter = nullptr;
    }
    ~CountedStep() {
        if (m_owner && m_counter)
            --*m_counter;
    }
    CountedStep(const CountedStep&) = delete;
    CountedStep& operator=(const CountedStep&) = delete;

private:
    QPointer<QObject> m_owner;
    int* m_counter;
};

// The owner and the task are taken by value, because the coroutine can still be suspended after
// startCountedTask has returned.
QCoro::Task<void> counted(QPointer<QObject> owner, int* counter, QCoro::Task<void> inner) {
    const CountedStep step(owner.data(), counter);
    co_await std::move(inner);
}

}  // namespace

void startCountedTask(QObject* owner, int& counter, QCoro::Task<void> task,
                      const char* failureLabel) {
    std::function<void(std::exception_ptr)> onError;
    if (failureLabel) {
        // Copied, since the handler may run after the caller's text is gone.
        const std::string label = failureLabel;
        onError = [label](std::exception_ptr error) { log(label + errorText(error)); };
    }
    async::startDetached(counted(QPointer<QObject>(owner), &counter, std::move(task)),
                         std::move(onError));
}

QCoro::Task<std::vector<BranchChoice>> readBranchChoices(cloud::Firestore db, std::string companyId,
                                                         std::string mainSite) {
    auto companyRead = docs::company(db, companyId).get();
    const cloud::DocumentSnapshot company = co_await std::move(companyRead);
    const std::string companyName = docs::text(company.data(), docs::companyField::kCompanyName);
    std::vector<BranchChoice> choices;
    // For a nameless company with `mainSite` "Main" and two branches, the result has three
    // entries, the first being the company id with "Main".
    choices.push_back({companyId, companyName.empty() ? mainSite : companyName});
    auto branchesRead = docs::companyBranches(db, companyId).get();
    const cloud::QuerySnapshot branches = co_await std::move(branchesRead);
    for (const auto& doc : branches.docs())
        choices.push_back({doc.id(), docs::branchNameOf(doc.data())});
    co_return choices;
}

}  // namespace ostrel
