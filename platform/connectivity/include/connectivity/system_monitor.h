#pragma once

// The machine's own connectivity monitor, on QNetworkInformation.

#include <QNetworkInformation>

#include <memory>
#include <string>

#include "connectivity/monitor.h"

namespace connectivity {

// The monitor on the platform's network information backend: the default backend (NetworkManager
// on Linux) when it loads, otherwise any backend that reports reachability (glib). Without one, a
// monitor that reports the machine as online and never changes; it says so once on the console.
// Note that the glib backend reports "online" whenever a network route exists, not whether the
// internet answers. Needs a QCoreApplication; call on the UI thread.
OSTREL_CONNECTIVITY_EXPORT std::shared_ptr<Monitor> createSystemMonitor();

// A monitor that reports `{other}` on every check and never changes. Logs one line naming
// `reason` when created.
OSTREL_CONNECTIVITY_EXPORT std::shared_ptr<Monitor> createUnmonitoredMonitor(
    const std::string& reason);

// The kinds for one reading of the backend. Unknown reachability counts as connected: the
// backend cannot tell, and a false offline state would hold back every online save.
OSTREL_CONNECTIVITY_EXPORT Kinds kindsFor(QNetworkInformation::Reachability reachability,
                                          QNetworkInformation::TransportMedium medium);

}  // namespace connectivity
