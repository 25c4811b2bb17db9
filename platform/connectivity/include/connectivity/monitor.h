#pragma once

// The machine's network connections as the application sees them: a list of connection kinds,
// read on request and reported again on every change.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <qcoro/qcorotask.h>

#include "async/broadcast.h"
#include "connectivity/connectivity_export.h"

namespace connectivity {

// `none` stands for "no connection"; a list holding only `none` (or nothing) means offline.
enum class Kind { wifi, ethernet, mobile, other, none };
using Kinds = std::vector<Kind>;

OSTREL_CONNECTIVITY_EXPORT std::string_view toString(Kind kind);
// "[wifi, none]", for logs and test output.
OSTREL_CONNECTIVITY_EXPORT std::string toString(const Kinds& kinds);

// A failed connectivity check.
class OSTREL_CONNECTIVITY_EXPORT MonitorError : public std::runtime_error {
public:
    explicit MonitorError(const std::string& message);
    ~MonitorError() override;
};

// Used on the UI thread only; results and change events arrive on its event loop, never inline.
class OSTREL_CONNECTIVITY_EXPORT Monitor {
public:
    Monitor() = default;
    Monitor(const Monitor&) = delete;
    Monitor& operator=(const Monitor&) = delete;
    virtual ~Monitor();

    // The current connection kinds; throws MonitorError when they cannot be read.
    [[nodiscard]] virtual QCoro::Task<Kinds> checkConnectivity() = 0;

    // The kinds after every change; only changes after a listener subscribed reach it.
    virtual async::Broadcast<Kinds>& changes() = 0;
};

}  // namespace connectivity
