/*
 * Sends text to Qt's debug stream without added quotes, and frames a block by logging one "=" line
 * before and after it.
 */
#include "services/diagnostics.h"

#include <QDebug>
#include <QString>

namespace ostrel {

void log(const std::string& line) { qDebug().noquote() << QString::fromStdString(line); }

void logBlock(std::initializer_list<std::string> lines, int width) {
    const std::string frame(static_cast<size_t>(width), '=');
    log(frame);
    for (const auto& line : lines)
        log(line);
    log(frame);
}

}  // namespace ostrel
