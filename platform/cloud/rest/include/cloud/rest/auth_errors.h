#pragma once

#include <string>

#include "cloud/exception.h"

namespace cloud::rest {

// Our error for an Identity Toolkit or Secure Token error message ("EMAIL_EXISTS",
// "WEAK_PASSWORD : Password should be ..."): the codes callers map, with a readable text.
Exception authError(const std::string& serviceMessage);

}  // namespace cloud::rest
