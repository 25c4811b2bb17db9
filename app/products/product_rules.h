#pragma once

// The products screen's pure rules: the add form's parsing, the search text of a product and
// the filter, and which store failures mean a lost connection.

#include <QString>

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "models/product.h"
#include "ui/number_input.h"

namespace ostrel::products {

// The form's number readers, shared with other screens' forms.
using input::parseReal;
using input::parseWhole;

// The add dialog's typed texts (untrimmed, as typed).
struct ProductForm {
    QString name;
    QString description;
    QString buyingPrice;
    QString sellingPrice;
    QString stockQuantity;
    QString lowStockLimit;
};

// The form's values when the trimmed name is not empty, both prices are finite reals and
// both counts whole numbers (zero and negatives pass); nothing otherwise. id, createdAt and
// branchId are left empty.
std::optional<Product::Fields> parseForm(const ProductForm& form);

// The product's map values as text in map order, joined by blanks and lower-cased.
std::string searchText(const Product& product);
// The query as the search applies it: trimmed and lower-cased.
std::string normalisedQuery(const QString& searchText);
// Indexes of the products whose search text contains `query` (all of them for an empty
// query), in list order. `texts` holds searchText of each product.
std::vector<size_t> matching(const std::vector<std::string>& texts, const std::string& query);

// True for a store failure that means the connection was lost ("unavailable",
// "deadline-exceeded"): such a save is queued instead of failing.
bool isLostConnection(std::exception_ptr error);
bool isLostConnectionCode(const std::string& code);

// The restock dialog's quantity: a whole number greater than 0.
std::optional<int64_t> parseRestockQuantity(const QString& text);

}  // namespace ostrel::products
