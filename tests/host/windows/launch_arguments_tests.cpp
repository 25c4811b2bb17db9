#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "launch_arguments.h"

namespace {

struct Conversion {
    const char* name;
    std::wstring input;
    std::string expected;
};

class WideToUtf8Test : public testing::TestWithParam<Conversion> {};

TEST_P(WideToUtf8Test, ConvertsOrGivesTheEmptyText) {
    EXPECT_EQ(WideToUtf8(GetParam().input.c_str()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, WideToUtf8Test,
    testing::Values(Conversion{"Empty", L"", ""}, Conversion{"Ascii", L"abc", "abc"},
                    Conversion{"Space", L"b c", "b c"},
                    Conversion{"NonAscii", L"na\u00efra \u20a6", "na\xc3\xafra \xe2\x82\xa6"},
                    Conversion{"SurrogatePair", L"\U0001F600", "\xf0\x9f\x98\x80"},
                    Conversion{"LoneHighSurrogate", std::wstring(L"a") + wchar_t(0xD800), ""},
                    Conversion{"LoneLowSurrogate", std::wstring(1, wchar_t(0xDC00)) + L"b", ""}),
    [](const testing::TestParamInfo<Conversion>& info) { return std::string(info.param.name); });

TEST(WideToUtf8, NullGivesTheEmptyText) {
    EXPECT_EQ(WideToUtf8(nullptr), "");
}

TEST(WideToUtf8, ReadsAtMost32767CodeUnits) {
    const std::wstring longText(40000, L'x');
    EXPECT_EQ(WideToUtf8(longText.c_str()), std::string(32767, 'x'));

    // A pair cut in two by the limit leaves a lone surrogate: invalid, so empty.
    std::wstring cutPair(32766, L'x');
    cutPair += L"\U0001F600";
    EXPECT_EQ(WideToUtf8(cutPair.c_str()), "");
}

struct CommandLine {
    const char* name;
    std::wstring commandLine;
    std::vector<std::string> expected;
};

class ArgumentsFromCommandLineTest : public testing::TestWithParam<CommandLine> {};

TEST_P(ArgumentsFromCommandLineTest, DropsTheProgramNameAndKeepsTheOrder) {
    EXPECT_EQ(ArgumentsFromCommandLine(GetParam().commandLine.c_str()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, ArgumentsFromCommandLineTest,
    testing::Values(
        CommandLine{"ProgramOnly", L"\"THE VORNAK.exe\"", {}},
        CommandLine{"QuotedArgument", L"\"THE VORNAK.exe\" a \"b c\"", {"a", "b c"}},
        CommandLine{"NonAscii", L"prog na\u00efra \u20a6", {"na\xc3\xafra", "\xe2\x82\xa6"}},
        // An invalid argument arrives empty, in its place.
        CommandLine{"UnpairedSurrogate",
                    std::wstring(L"prog a ") + wchar_t(0xD800) + L" c",
                    {"a", "", "c"}}),
    [](const testing::TestParamInfo<CommandLine>& info) { return std::string(info.param.name); });

}  // namespace
