#pragma once

// What the screens share: their own data service and the count of the steps they started.

#include <QObject>

#include <memory>
#include <string>
#include <vector>

#include <cloud/firestore.h>
#include <qcoro/qcorotask.h>

namespace ostrel {

class DatabaseService;

// The screen's own data service, or none outside the program (a view loaded on its own, where
// every load then fails); `screen` names the screen in the debug console.
std::shared_ptr<DatabaseService> makeScreenDatabaseService(const char* screen);

// Runs `task` detached, counted in `counter` from its start to its end while `owner` lives. A
// failure nobody caught reaches the debug console, after `failureLabel` when one is given.
void startCountedTask(QObject* owner, int& counter, QCoro::Task<void> task,
                      const char* failureLabel = nullptr);

// One place a record can belong to: the company itself or one of its branches.
struct BranchChoice {
    std::string id;
    std::string name;
    bool operator==(const BranchChoice&) const = default;
};

// The company itself first (its stored name, or `mainSite` when it has none; a missing
// company document reads as one without fields), then its branches in store order.
[[nodiscard]] QCoro::Task<std::vector<BranchChoice>> readBranchChoices(cloud::Firestore db,
                                                                       std::string companyId,
                                                                       std::string mainSite);

}  // namespace ostrel
