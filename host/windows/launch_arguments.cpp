/*
 * Turns the process's UTF-16 command line into UTF-8 arguments: the system splits it, then each
 * piece after the program name is converted on its own.
 */
#include "launch_arguments.h"

#include <windows.h>

#include <shellapi.h>

namespace {
constexpr size_t kMaxUnits = 32767;  // the longest command line Windows accepts
}

std::string WideToUtf8(const wchar_t* text) {
    if (!text)
        return {};
    size_t units = 0;
    while (units < kMaxUnits && text[units] != L'\0')
        ++units;
    // WideCharToMultiByte treats a zero length as an error, so empty text ends here.
    if (units == 0)
        return {};
    // The first call only measures: one unit "é" gives length 2. Passing the unit count keeps a
    // terminator out of the result.
    const int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text,
                                           static_cast<int>(units), nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return {};
    std::string result(static_cast<size_t>(length), '\0');
    const int written = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text,
                                            static_cast<int>(units), result.data(), length,
                                            nullptr, nullptr);
    if (written <= 0)
        return {};
    result.resize(static_cast<size_t>(written));
    return result;
}

std::vector<std::string> ArgumentsFromCommandLine(const wchar_t* commandLine) {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(commandLine, &count);
    if (!arguments)
        return {};
    std::vector<std::string> result;
    for (int i = 1; i < count; ++i)
        result.push_back(WideToUtf8(arguments[i]));
    // The pointers and their strings share one block, so one call frees them all.
    LocalFree(arguments);
    return result;
}

std::vector<std::string> CollectLaunchArguments() {
    return ArgumentsFromCommandLine(GetCommandLineW());
}
