// Where the six backend options come from.

#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "shell/backend_options.h"

using ostrel::parseBackendOptions;
using ostrel::resolveBackendOptions;

namespace {

// Every field holds a different text, so a result that mixes file and built-in values, or swaps
// two fields, cannot compare equal. The order is that of the aggregate: apiKey, appId,
// messagingSenderId, projectId, authDomain, storageBucket.
const cloud::AppOptions kBuiltIn{"built-key",     "built-app",    "built-sender",
                                 "built-project", "built-domain", "built-bucket"};

TEST(BackendOptionsTest, FileGivesAllSixAndAbsentKeysAreEmpty) {
    const cloud::AppOptions full = parseBackendOptions(
        R"({"apiKey": "k", "appId": "a", "messagingSenderId": "m", "projectId": "p",
            "authDomain": "d", "storageBucket": "b"})",
        "test");
    EXPECT_EQ(full, (cloud::AppOptions{"k", "a", "m", "p", "d", "b"}));
    EXPECT_EQ(parseBackendOptions(R"({"projectId": "p"})", "test"),
              (cloud::AppOptions{"", "", "", "p", "", ""}));
    EXPECT_EQ(parseBackendOptions("{}", "test"), cloud::AppOptions{});
}

TEST(BackendOptionsTest, MalformedFilesFailClearlyWithoutQuotingAValue) {
    const struct {
        const char* text;
        const char* mentions;
    } cases[] = {
        {R"({"apiKey": "SECRET-VALUE")", "not valid JSON"},
        {R"(["SECRET-VALUE"])", "must be a JSON object"},
        {R"({"apiKey": 12345, "projectId": "SECRET-VALUE"})",
         "\"apiKey\" a value that is not a text"},
        {R"({"apikey": "SECRET-VALUE"})", "unknown key \"apikey\""},
        {R"({"databaseURL": "SECRET-VALUE"})", "unknown key \"databaseURL\""},
    };
    // The first text lacks its closing brace and the fourth differs from a known key only in case,
    // so key matching must be case-sensitive. Each text carries SECRET-VALUE, which makes one
    // search enough to show that no value leaked into the message.
    for (const auto& c : cases) {
        try {
            // The second argument only names the source for messages. The text is passed in
            // directly, so that path need not exist.
            parseBackendOptions(c.text, "/opt/ostrel/backend-options.json");
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const std::runtime_error& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(c.mentions), std::string::npos) << message;
            EXPECT_NE(message.find("backend-options.json"), std::string::npos) << message;
            EXPECT_EQ(message.find("SECRET-VALUE"), std::string::npos) << message;
        }
    }
}

TEST(BackendOptionsTest, FileReplacesTheBuildConfigurationOnlyWhenPresent) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(ostrel::kBackendOptionsFileName);
    // Nothing has been written at the path yet, so the built-in options must come back whole.
    EXPECT_EQ(resolveBackendOptions(kBuiltIn, path), kBuiltIn);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"projectId": "from-file"})");
    file.close();
    // The file is not merged over the built-in options: naming only projectId leaves the other
    // five empty rather than "built-key" and so on.
    EXPECT_EQ(resolveBackendOptions(kBuiltIn, path),
              (cloud::AppOptions{"", "", "", "from-file", "", ""}));

    // A folder in its place is an error, not a reason to use other options.
    EXPECT_THROW(resolveBackendOptions(kBuiltIn, dir.path()), std::runtime_error);
}

}  // namespace
