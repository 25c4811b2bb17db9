// The readers of stored text (the preferences file, the offline lists, a page cache, the
// backend settings file) over a few thousand mutated inputs: none may crash, hang or throw
// anything but its own clear error, and the store keeps working afterwards.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <cloud/exception.h>
#include <cloud/rest/rest_backend.h>
#include <prefs/preferences.h>

#include "offline_fixture.h"
#include "services/local_preferences.h"
#include "services/offline/customer_offline_cache_service.h"
#include "services/offline/offline_queue_service.h"
#include "services/offline/offline_sale_service.h"
#include "services/offline/product_offline_cache_service.h"
#include "services/offline/transaction_offline_cache_service.h"
#include "support/await.h"

namespace {

using testsupport::await;

const std::vector<std::string>& seeds() {
    static const std::vector<std::string> all = {
        R"({"app.theme": "dark", "app.n": 5, "app.list": "[{\"operationId\":\"a\"}]"})",
        R"([{"operationId":"offline_sale_1","userId":"u1","companyId":"c1",)"
        R"("createdAt":"2025-03-05T10:00:00.000","data":{"transaction":{"id":"1","quantity":2,)"
        R"("unitPrice":1.5},"customerPhone":"0803"}}])",
        R"({"userId":"u1","savedAt":"2025-03-05T10:00:00.000","branches":[],"products":[)"
        R"({"id":"p1","name":"Rice","stockQuantity":4,"sellingPrice":350.5}]})",
        R"({"projectId":"demo","emulators":{"firestore":"127.0.0.1:8080"},"apiKey":"k"})",
    };
    return all;
}

// One mutation of `text`: flipped, dropped or repeated bytes, a truncation, or an insertion of
// something readers have choked on (huge numbers, deep nesting, escapes, NUL bytes).
std::string mutate(std::string text, std::mt19937& rng) {
    static const std::vector<std::string> pieces = {
        "1e999", "-1e999", "18446744073709551616", "\\ud800", "\"", "{", "[", "]", "}", ",",
        std::string(1, '\0'), "\xff\xfe", "null", std::string(600, '['), std::string(600, '{'),
        "[[[[[[[[[[", "\\u0000", "0.0000000000000000000000000000001e-400"};
    const int steps = 1 + int(rng() % 4);
    for (int s = 0; s < steps; ++s) {
        const size_t at = text.empty() ? 0 : rng() % text.size();
        switch (rng() % 6) {
            case 0:
                if (!text.empty())
                    text[at] = char(rng() % 256);
                break;
            case 1:
                if (!text.empty())
                    text.erase(at, 1 + rng() % 8);
                break;
            case 2:
                text.insert(at, pieces[rng() % pieces.size()]);
                break;
            case 3:
                text.resize(at);
                break;
            case 4:
                text.insert(at, text.substr(at, rng() % 32));
                break;
            default:
                text.insert(at, std::string(1 + rng() % 30000, rng() % 2 ? '[' : '{'));
                break;
        }
    }
    return text;
}

// The texts in memory: the list and cache readers see exactly the mutated text, and no file
// write waits for the disk.
class TextPreferences final : public ostrel::LocalPreferences {
public:
    std::map<std::string, std::string> texts;

    QCoro::Task<std::optional<std::string>> getString(std::string key) override {
        auto it = texts.find(key);
        co_return it == texts.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    QCoro::Task<void> setString(std::string key, std::string value) override {
        texts[key] = std::move(value);
        co_return;
    }
    QCoro::Task<void> edit(std::function<void(Edit&)> change) override {
        struct OnCopy final : Edit {
            std::map<std::string, std::string> texts;
            std::optional<std::string> getString(const std::string& key) override {
                auto it = texts.find(key);
                return it == texts.end() ? std::nullopt : std::optional<std::string>(it->second);
            }
            void setString(const std::string& key, std::string value) override {
                texts[key] = std::move(value);
            }
        } edit;
        edit.texts = texts;
        change(edit);
        texts = std::move(edit.texts);
        co_return;
    }
};

void writeFile(const QString& path, const std::string& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes.data(), qint64(bytes.size()));
}

TEST(StoredTextFuzzTest, MutatedStoredTextsNeverBreakTheirReaders) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString prefsPath = dir.filePath("preferences.json");
    const QString settingsPath = dir.filePath("cloud-backend.json");
    std::mt19937 rng(20251231);
    constexpr int kRounds = 2500;

    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const std::string text = mutate(seeds()[size_t(round) % seeds().size()], rng);

        // The preferences file: it loads or is kept aside; either way the store then works.
        writeFile(prefsPath, text);
        auto store = prefs::Preferences::openForTesting(prefsPath);
        (void)store->getString("theme");
        (void)store->getInt("n");

        // The same text as each offline list and each page cache.
        auto local = std::make_shared<TextPreferences>();
        for (const char* key :
             {ostrel::OfflineSaleService::kStorageKey, ostrel::OfflineSaleService::kAttentionKey,
              ostrel::OfflineQueueService::kStorageKey,
              ostrel::ProductOfflineCacheService::kStorageKey,
              ostrel::CustomerOfflineCacheService::kStorageKey,
              ostrel::TransactionOfflineCacheService::kStorageKey})
            local->texts[key] = text;
        ostrel::OfflineSaleService sales(local);
        (void)await(sales.getPendingSales());
        (void)await(sales.getSalesNeedingAttention());
        ostrel::OfflineQueueService queue(local);
        (void)await(queue.getPendingOperations());
        ostrel::ProductOfflineCacheService cache(local);
        (void)await(cache.loadPage("u1"));
        ostrel::CustomerOfflineCacheService customers(local);
        (void)await(customers.loadPage("u1"));
        ostrel::TransactionOfflineCacheService transactions(local);
        (void)await(transactions.loadTransactions("u1"));
        // A write over it keeps the unreadable text aside and still stores the new entry.
        const std::string id = await(sales.addPendingSale("c1", cloud::Map{{"n", 1}}, "u1"));
        EXPECT_EQ(testsupport::idsOf(await(sales.getPendingSales())).back(), id);
        if (round % 100 == 0) {
            // Now and then through the preferences file itself.
            ostrel::OfflineSaleService onFile(ostrel::LocalPreferences::of(store));
            try {
                await(store->setString(ostrel::OfflineSaleService::kStorageKey, text));
                const std::string onFileId =
                    await(onFile.addPendingSale("c1", cloud::Map{{"n", 1}}, "u1"));
                EXPECT_TRUE(await(onFile.removePendingSale(onFileId)));
            } catch (const std::runtime_error&) {
                // Not UTF-8: the store refuses it before anything is written.
            }
        }

        // The backend settings file: read, or refused with the settings error.
        writeFile(settingsPath, text);
        cloud::rest::RestSettings settings;
        try {
            settings.readSettingsFile(settingsPath);
        } catch (const cloud::Exception& e) {
            EXPECT_EQ(e.code(), cloud::codes::kInvalidArgument);
        }

        // Kept-aside copies pile up; each round starts afresh.
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files))
            QFile::remove(dir.filePath(name));
    }
}

}  // namespace
