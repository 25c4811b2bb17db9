// Fills a program's data folder with a busy shop, for a look at the running program (not a test):
//   shop_seed DATA_DIR [--products N] [--customers N] [--sales N] [--logo IMAGE_FILE]
// Run it while the program is closed, after signing up an owner in that folder; it adds the
// records to the first signed-up account's company.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <string>

#include <async/blocking.h>
#include <cloud/embedded/embedded_backend.h>
#include <cloud/firestore.h>
#include <cloud/storage.h>

#include "models/business_transaction.h"
#include "models/customer.h"
#include "models/date_time.h"
#include "models/product.h"

namespace {

// Blocks until the coroutine has finished and hands back its result. The sixty seconds apply to
// one call, not to the whole run. A QCoro task can only be moved, hence the std::move.
template <typename T>
T wait(QCoro::Task<T> task) {
    return async::waitFor(std::move(task), std::chrono::seconds(60));
}

// The loops pick a name with `% 10`, so this list has to keep ten entries: product 12 becomes
// "Indomie Chicken #12".
const char* const kGoods[] = {"Peak Milk Tin",      "Golden Penny Semovita 5kg",
                              "Indomie Chicken",    "Kings Vegetable Oil 3L",
                              "Dangote Sugar 1kg",  "Milo Refill 500g",
                              "Mama Gold Rice 10kg", "Titus Sardine",
                              "Honeywell Flour 2kg", "Bournvita 900g"};
// Eight first names against seven last names: the two lengths share no factor, so a pair comes
// back only after 56 customers. Customer 9 is "Bola Eze 9".
const char* const kFirst[] = {"Adaeze", "Bola", "Chidi", "Funmi", "Tunde", "Ngozi", "Emeka", "Yemi"};
const char* const kLast[] = {"Okafor", "Ahmed", "Eze", "Adeyemi", "Bakare", "Obi", "Balogun"};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // args[0] is the program itself, so fewer than two entries means that DATA_DIR is absent.
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: shop_seed DATA_DIR [--products N] [--customers N] [--sales N] [--logo IMAGE_FILE]\n");
        return 2;
    }
    // The value is the argument right after the name. The fallback applies when the name is absent
    // or stands last, and toInt() turns text that is not a number into 0.
    auto count = [&](const QString& name, int fallback) {
        const int i = args.indexOf(name);
        return i >= 0 && i + 1 < args.size() ? args[i + 1].toInt() : fallback;
    };
    const int products = count("--products", 300);
    const int customers = count("--customers", 300);
    const int sales = count("--sales", 400);

    cloud::embedded::EmbeddedOptions options;
    options.databasePath =
        QDir(args[1]).filePath("embedded-backend.sqlite3").toStdString();
    auto backend = cloud::embedded::EmbeddedBackend::open(options);
    cloud::Firestore db(backend->services().documents);

    std::string company;
    const cloud::QuerySnapshot users = wait(db.collection("users").get());
    // Takes the first account, in the order the query returns them, whose companyId is a string;
    // accounts without one are passed over.
    for (const auto& user : users.docs()) {
        if (const auto* id = user.data().find("companyId"); id && id->isString()) {
            company = id->asString();
            break;
        }
    }
    if (company.empty()) {
        std::fprintf(stderr, "no signed-up account with a company in %s\n", qPrintable(args[1]));
        return 1;
    }
    const std::string base = "companies/" + company + "/";
    const int64_t start = ostrel::DateTime::parse("2026-09-01T08:00:00").microsecondsSinceEpoch();
    auto at = [&](int64_t offset) { return ostrel::DateTime::fromMicrosecondsSinceEpoch(start + offset); };

    // The three loops only queue writes here; they go out with the one commit below. Ids are
    // computed from the loop index, so a second run addresses the same documents again.
    auto batch = db.batch();
    for (int i = 0; i < products; ++i) {
        const std::string id = "seed_p" + std::to_string(i);
        // Spreads prices from 500 to 20499.75 with some kobo: product 3 costs 500 + 411 + 0.75 =
        // 911.75. The sales loop repeats this formula, so change both together.
        const double price = 500 + (i * 137) % 20000 + (i % 4) * 0.25;
        // Stock runs from 0 to 59, so some products fall under the limit of 5: product 9 has 63 %
        // 60 = 3. Creation times lie one minute apart.
        batch.set(db.doc(base + "products/" + id),
                  ostrel::Product({.id = id,
                                   .name = std::string(kGoods[i % 10]) + " #" + std::to_string(i),
                                   .description = i % 3 ? "" : "Wholesale pack",
                                   .buyingPrice = price * 0.8,
                                   .sellingPrice = price,
                                   .stockQuantity = (i * 7) % 60,
                                   .lowStockLimit = 5,
                                   .createdAt = at(int64_t(i) * 60'000'000)})
                      .toMap());
    }
    for (int i = 0; i < customers; ++i) {
        const std::string id = "seed_c" + std::to_string(i);
        // Leaves gaps on purpose-built remainders: even numbers get an email, multiples of five an
        // address, so customer 10 has both and customer 3 neither.
        batch.set(db.doc(base + "customers/" + id),
                  ostrel::Customer({.id = id,
                                    .name = std::string(kFirst[i % 8]) + " " + kLast[i % 7] +
                                            " " + std::to_string(i),
                                    .phone = "0803" + std::to_string(1000000 + i),
                                    .email = i % 2 ? "" : "buyer" + std::to_string(i) + "@example.com",
                                    .address = i % 5 ? "" : "Shop " + std::to_string(i) + ", Oshodi"})
                      .toMap());
    }
    for (int i = 0; i < sales; ++i) {
        // Ids grow by one hour in milliseconds, the same step as the date below in microseconds,
        // so id order follows date order.
        const std::string id = std::to_string(1788000000000LL + i * 3600000LL);
        const int p = (i * 11) % products;
        const int c = (i * 13) % customers;
        const int64_t qty = 1 + i % 5;
        // Must equal the selling price given to product p above. Sale 1 takes product 11 at 500 +
        // 1507 + 0.75 = 2007.75, and two of them total 4015.50.
        const double price = 500 + (p * 137) % 20000 + (p % 4) * 0.25;
        batch.set(db.doc(base + "transactions/" + id),
                  ostrel::BusinessTransaction(
                      {.id = id,
                       .customerId = "seed_c" + std::to_string(c),
                       .customerName = std::string(kFirst[c % 8]) + " " + kLast[c % 7] + " " +
                                       std::to_string(c),
                       .productId = "seed_p" + std::to_string(p),
                       .productName = std::string(kGoods[p % 10]) + " #" + std::to_string(p),
                       .quantity = qty,
                       .unitPrice = price,
                       .totalAmount = price * double(qty),
                       .date = at(int64_t(i) * 3'600'000'000LL)})
                      .toMap());
    }
    // The records are committed before the logo is looked at, so an unreadable image ends the
    // program with 1 but leaves the shop filled.
    wait(batch.commit());
    // The logo as onboarding stores it: the object, then its address in the company.
    if (const int i = args.indexOf("--logo"); i >= 0 && i + 1 < args.size()) {
        QFile file(args[i + 1]);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(args[i + 1]));
            return 1;
        }
        // Lowercased so that "Logo.PNG" is stored as business_logo.png and matches the "png" test
        // below; every other suffix is labelled as JPEG.
        const std::string ext = QFileInfo(file).suffix().toLower().toStdString();
        auto object = cloud::Storage(backend->services().storage)
                          .ref(base + "branding/business_logo." + ext);
        wait(object.putData(file.readAll(), ext == "png" ? "image/png" : "image/jpeg"));
        const std::string url = wait(object.getDownloadURL());
        // Merging sets logoUrl and keeps the company's other fields, which a plain set would
        // replace.
        wait(db.doc("companies/" + company).set(cloud::Map{{"logoUrl", url}}, cloud::SetOptions::Merge()));
    }
    std::printf("company %s: %d products, %d customers, %d sales\n", company.c_str(), products,
                customers, sales);
    return 0;
}
