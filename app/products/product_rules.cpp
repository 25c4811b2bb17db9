/*
 * Turns typed text into product values and search terms, and sorts store errors into lost
 * connections and others. The functions keep no state, and bad input comes back as an empty
 * optional or false, not as an exception. Searching is a plain substring test, which works only if
 * product text and query are both lower-cased first.
 */
#include "product_rules.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <cstdlib>

#include <cloud/exception.h>

#include "models/field_rules.h"

namespace ostrel::products {

std::optional<Product::Fields> parseForm(const ProductForm& form) {
    const QString name = form.name.trimmed();
    const auto buying = parseReal(form.buyingPrice);
    const auto selling = parseReal(form.sellingPrice);
    const auto stock = parseWhole(form.stockQuantity);
    const auto lowStock = parseWhole(form.lowStockLimit);
    // One unreadable field rejects the whole form; no partly filled product is returned.
    if (name.isEmpty() || !buying || !selling || !stock || !lowStock)
        return std::nullopt;
    Product::Fields fields;
    fields.name = name.toStdString();
    fields.description = form.description.trimmed().toStdString();
    fields.buyingPrice = *buying;
    fields.sellingPrice = *selling;
    fields.stockQuantity = *stock;
    fields.lowStockLimit = *lowStock;
    return fields;
}

std::string searchText(const Product& product) {
    std::string joined;
    bool first = true;
    for (const auto& [key, value] : product.toMap()) {
        if (!first)
            joined += ' ';
        first = false;
        // The single blank lets a query span neighbouring values: "pen 12" matches a value ending
        // in "pen" followed by one starting with "12".
        joined += fields::textForm(value);
    }
    return QString::fromStdString(joined).toLower().toStdString();
}

std::string normalisedQuery(const QString& searchText) {
    // Only outer blanks go: "  Blue Pen " becomes "blue pen".
    return searchText.trimmed().toLower().toStdString();
}

std::vector<size_t> matching(const std::vector<std::string>& texts, const std::string& query) {
    std::vector<size_t> out;
    out.reserve(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        if (query.empty() || texts[i].find(query) != std::string::npos)
            out.push_back(i);
    }
    return out;
}

bool isLostConnectionCode(const std::string& code) {
    return code == "unavailable" || code == "deadline-exceeded";
}

bool isLostConnection(std::exception_ptr error) {
    if (!error)
        return false;
    try {
        // Rethrowing gives access to the stored exception's type; anything but a cloud exception
        // counts as not lost.
        std::rethrow_exception(error);
    } catch (const cloud::Exception& e) {
        return isLostConnectionCode(e.code());
    } catch (...) {
        return false;
    }
}

std::optional<int64_t> parseRestockQuantity(const QString& text) {
    const auto value = parseWhole(text);
    // "5" gives 5, while "0", "-3" and unreadable text give nothing.
    if (!value || *value <= 0)
        return std::nullopt;
    return value;
}

}  // namespace ostrel::products
