/*
 * Checks the path that printing::chosenSavePath returns for a chosen URL and a fixed folder. Each
 * row of the table at the end runs as its own test, which expands a leading "~" in the expected
 * path and then compares.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QUrl>

#include "printing/system_printing.h"

namespace {

struct SavePathCase {
    // Becomes the test name's suffix, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    QUrl chosen;
    QString expected;  // "~" stands for the home folder; empty: refused
};

// Relative names resolve against this: "sales/INV-1.pdf" gives
// "/srv/shop/Documents/sales/INV-1.pdf".
const QString kFolder = QStringLiteral("/srv/shop/Documents");

class SavePathTest : public ::testing::TestWithParam<SavePathCase> {};

TEST_P(SavePathTest, NamesTheFileTheUserMeant) {
    QString expected = GetParam().expected;
    // The home folder differs between machines, so it is filled in at run time; mid(1) keeps the
    // slash after "~".
    if (expected.startsWith('~'))
        expected = QDir::homePath() + expected.mid(1);
    EXPECT_EQ(printing::chosenSavePath(GetParam().chosen, kFolder), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, SavePathTest,
    ::testing::Values(
        SavePathCase{"fileAddress", QUrl::fromLocalFile("/srv/shop/Documents/INV-1.pdf"),
                     "/srv/shop/Documents/INV-1.pdf"},
        SavePathCase{"typedAbsolutePath", QUrl("/tmp/out/INV-1.pdf"), "/tmp/out/INV-1.pdf"},
        SavePathCase{"typedAbsolutePathAfterTheFolder",
                     QUrl::fromLocalFile("/srv/shop/Documents//tmp/out/INV-1.pdf"),
                     "/tmp/out/INV-1.pdf"},
        SavePathCase{"typedRelativeName", QUrl("sales/INV-1.pdf"),
                     "/srv/shop/Documents/sales/INV-1.pdf"},
        SavePathCase{"typedHomePath", QUrl("~/INV-1.pdf"), "~/INV-1.pdf"},
        SavePathCase{"dotsAreResolved", QUrl("/tmp/out/../INV-1.pdf"), "/tmp/INV-1.pdf"},
        SavePathCase{"webAddressRefused", QUrl("https://example.com/INV-1.pdf"), ""},
        SavePathCase{"folderOnlyRefused", QUrl::fromLocalFile("/"), ""},
        SavePathCase{"blankRefused", QUrl("   "), ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
