// A second program on one preferences file: adds `count` pending offline sales and sets a key
// of its own after each, so a test can run two at once and count what survived.
//   offline_list_writer <preferences file> <tag> <count>
#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <exception>
#include <string>

#include <async/blocking.h>
#include <prefs/preferences.h>

#include "services/local_preferences.h"
#include "services/offline/offline_sale_service.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: offline_list_writer FILE TAG COUNT\n");
        return 2;
    }
    const std::string tag = argv[2];
    const int count = std::stoi(argv[3]);
    try {
        auto store = prefs::Preferences::openForTesting(QString::fromLocal8Bit(argv[1]));
        ostrel::OfflineSaleService sales(ostrel::LocalPreferences::of(store));
        for (int i = 0; i < count; ++i) {
            cloud::Map data{{"writer", tag}, {"n", int64_t(i)}};
            async::waitFor(sales.addPendingSale("c1", data, "u1"), std::chrono::seconds(30));
            async::waitFor(store->setString("writer." + tag, std::to_string(i + 1)),
                           std::chrono::seconds(30));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "offline_list_writer %s: %s\n", tag.c_str(), e.what());
        return 1;
    }
    return 0;
}
