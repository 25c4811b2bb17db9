#pragma once

#include <string>
#include <vector>

// UTF-16 to UTF-8. Null gives the empty text; so does invalid UTF-16 (an unpaired surrogate),
// never a text with replacement characters. At most 32767 code units are read.
std::string WideToUtf8(const wchar_t* text);

// The arguments of a command line without the program name, split by the system's rules and
// converted with WideToUtf8 (an invalid one stays in place as the empty text).
std::vector<std::string> ArgumentsFromCommandLine(const wchar_t* commandLine);

// The arguments of this process's command line.
std::vector<std::string> CollectLaunchArguments();
