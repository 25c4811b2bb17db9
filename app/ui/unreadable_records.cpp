/*
 * Turns a count into the note a list shows: empty, singular or plural wording.
 */
#include "unreadable_records.h"

namespace ostrel {

QString unreadableRecordsNote(int count) {
    if (count <= 0)
        return {};
    if (count == 1)
        return QStringLiteral("1 record could not be read.");
    return QStringLiteral("%1 records could not be read.").arg(count);
}

}  // namespace ostrel
