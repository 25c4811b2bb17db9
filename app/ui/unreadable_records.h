#pragma once

// The note of a list screen whose read left out stored records that could not be converted.

#include <QString>

#include <utility>

namespace ostrel {

// "1 record could not be read." / "N records could not be read."; empty for none.
QString unreadableRecordsNote(int count);

}  // namespace ostrel
