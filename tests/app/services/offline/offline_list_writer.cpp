// A second program on one preferences file: adds `count` pending offline sales and sets a key
// of its own after each, so a test can run two at once and count what survived. With a page
// cache named ("products" or "customers"), each round also writes that page cache of account
// u1 and then updates it to hold one record a round so far.
//   offline_list_writer <preferences file> <tag> <count> [products|customers]
#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include <async/blocking.h>
#include <prefs/preferences.h>

#include "services/local_preferences.h"
#include "services/offline/customer_offline_cache_service.h"
#include "services/offline/offline_sale_service.h"
#include "services/offline/product_offline_cache_service.h"

namespace {

std::vector<ostrel::Product> products(int n) {
    std::vector<ostrel::Product> list;
    for (int i = 0; i < n; ++i)
        list.push_back(ostrel::Product({.id = "p" + std::to_string(i), .name = "Rice"}));
    return list;
}

std::vector<ostrel::Customer> customers(int n) {
    std::vector<ostrel::Customer> list;
    for (int i = 0; i < n; ++i)
        list.push_back(ostrel::Customer({.id = "c" + std::to_string(i), .name = "Ada"}));
    return list;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: offline_list_writer FILE TAG COUNT [products|customers]\n");
        return 2;
    }
    const std::string tag = argv[2];
    const int count = std::stoi(argv[3]);
    const std::string cache = argc == 5 ? argv[4] : "";
    const auto wait = std::chrono::seconds(30);
    try {
        auto store = prefs::Preferences::openForTesting(QString::fromLocal8Bit(argv[1]));
        auto local = ostrel::LocalPreferences::of(store);
        ostrel::OfflineSaleService sales(local);
        ostrel::ProductOfflineCacheService productCache(local);
        ostrel::CustomerOfflineCacheService customerCache(local);
        const ostrel::PageScope scope{.userId = "u1", .companyId = "c1", .role = "owner"};
        for (int i = 0; i < count; ++i) {
            cloud::Map data{{"writer", tag}, {"n", int64_t(i)}};
            async::waitFor(sales.addPendingSale("c1", data, "u1"), wait);
            async::waitFor(store->setString("writer." + tag, std::to_string(i + 1)), wait);
            if (cache == "products") {
                async::waitFor(productCache.save({scope, products(i)}), wait);
                async::waitFor(productCache.updateProducts(products(i + 1), "u1"), wait);
            } else if (cache == "customers") {
                async::waitFor(customerCache.save({scope, customers(i)}), wait);
                async::waitFor(customerCache.updateCustomers(customers(i + 1), "u1"), wait);
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "offline_list_writer %s: %s\n", tag.c_str(), e.what());
        return 1;
    }
    return 0;
}
