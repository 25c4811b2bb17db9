#pragma once

// Diagnostic output on the debug console: plain lines, and blocks framed by lines of "=".

#include <initializer_list>
#include <string>

namespace ostrel {

void log(const std::string& line);
void logBlock(std::initializer_list<std::string> lines, int width);

}  // namespace ostrel
