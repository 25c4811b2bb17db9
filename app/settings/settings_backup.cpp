/*
 * Reads an account's settings from the preferences store, packs them into one JSON text and puts
 * such a text back. A position from 0 to 11 ties the parts together: backupKeyName turns it into
 * the record's key, and storedKeyOf turns positions 0 to 10 into the store's key for one account.
 * buildBackup walks these positions to write the record. parseBackup walks them to check a text
 * and fill a BackupRecord, which applyBackup then stores in a single edit. Parsing has to come
 * first, because applyBackup checks nothing itself.
 */
#include "settings_backup.h"

#include <nlohmann/json.hpp>
#include <prefs/json_depth.h>
#include <prefs/preferences.h>

#include <limits>

namespace ostrel::settings {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::array<const char*, BusinessFieldCount> kBusinessNames = {
    "businessName",         "businessPhone", "businessEmail",
    "businessRegistration", "businessTIN",   "businessAddress"};

// These values travel as the plain texts found in the store; parseBackup checks that they are
// strings but does not look inside them.
constexpr std::array<const char*, 4> kOpaqueKeys = {"customers", "products", "transactions",
                                                     "expenses"};

constexpr int kRecordSize = BackupRecord::kTextCount + 1;

// Where the record's text at `index` is stored for `uid`.
std::string storedKeyOf(int index, const std::string& uid) {
    // Positions 0 to 3 are the lists, 4 to 9 the business values and 10 the currency. Only the
    // business keys carry the uid: position 5 for "u1" gives "businessPhone_u1", while the lists
    // and the currency are shared by the accounts on the device.
    if (index < 4)
        return kOpaqueKeys[index];
    if (index < 4 + BusinessFieldCount)
        return businessKey(index - 4, uid);
    return kCurrencyKey;
}

}  // namespace

// An index outside 0 to 5 throws std::out_of_range.
const char* businessFieldName(int field) {
    return kBusinessNames.at(field);
}

std::string businessKey(int field, const std::string& uid) {
    return std::string(businessFieldName(field)) + "_" + uid;
}

std::string backupKey(const std::string& uid) {
    return kBackupPrefix + uid;
}

BusinessInformation trimmed(BusinessInformation values) {
    for (QString& value : values)
        value = value.trimmed();
    return values;
}

BusinessInformation readBusinessInformation(const prefs::Preferences& store,
                                            const std::string& uid) {
    BusinessInformation values;
    for (int field = 0; field < BusinessFieldCount; ++field)
        values[field] = QString::fromStdString(store.getString(businessKey(field, uid)).value_or(""));
    return values;
}

bool isCurrency(std::string_view code) {
    for (const char* known : kCurrencies)
        if (code == known)
            return true;
    return false;
}

// A stored code outside kCurrencies is read as the default but is not overwritten in the store.
std::string storedCurrency(const prefs::Preferences& store) {
    const auto stored = store.getString(kCurrencyKey);
    return stored && isCurrency(*stored) ? *stored : std::string(kDefaultCurrency);
}

// " +12 " gives 12 and "007" gives 7. "+" is empty once its sign is removed, and "++5" fails at
// the second sign, so both give none.
std::optional<int64_t> parseLowStockLimit(const QString& text) {
    QString digits = text.trimmed();
    if (digits.startsWith(QLatin1Char('+')))
        digits.remove(0, 1);
    if (digits.isEmpty())
        return std::nullopt;
    for (QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    // Digits alone can still be too large: 9223372036854775807 passes, one more clears ok.
    bool ok = false;
    const qlonglong value = digits.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

const char* backupKeyName(int index) {
    if (index < 4)
        return kOpaqueKeys.at(index);
    if (index < 4 + BusinessFieldCount)
        return kBusinessNames.at(index - 4);
    // Position 11 is the low-stock limit, which lies outside the text loop because it is a number.
    return index == BackupRecord::kTextCount ? kLowStockKey : kCurrencyKey;
}

std::string buildBackup(const prefs::Preferences& store, const std::string& uid) {
    Json record = Json::object();
    for (int i = 0; i < BackupRecord::kTextCount; ++i) {
        const auto value = store.getString(storedKeyOf(i, uid));
        // The ordered JSON type keeps the keys in the order they are inserted here.
        record[backupKeyName(i)] = value ? Json(*value) : Json(nullptr);
    }
    const auto limit = store.getInt(kLowStockKey);
    record[kLowStockKey] = limit ? Json(*limit) : Json(nullptr);
    // dump throws when a stored text is not valid UTF-8, so a caller gets either a complete record
    // or an exception.
    return record.dump();
}

BackupRecord parseBackup(const std::string& text) {
    Json record;
    // The nesting is measured on the raw text, before the parser builds anything from it.
    if (prefs::nestsDeeperThan(text))
        throw BackupError("The backup is not a backup record.");
    try {
        record = Json::parse(text);
    } catch (const Json::exception&) {
        // Malformed, or a number beyond the range of a double.
        throw BackupError("The backup is not valid JSON.");
    }
    if (!record.is_object())
        throw BackupError("The backup is not a backup record.");
    for (const auto& [key, value] : record.items()) {
        bool known = false;
        for (int i = 0; i < kRecordSize; ++i)
            known = known || key == backupKeyName(i);
        if (!known)
            throw BackupError("The backup holds an unknown entry \"" + key + "\".");
    }
    BackupRecord parsed;
    for (int i = 0; i < BackupRecord::kTextCount; ++i) {
        const char* key = backupKeyName(i);
        const auto found = record.find(key);
        if (found == record.end() || found->is_null())
            continue;
        if (!found->is_string())
            throw BackupError(std::string("The backup's \"") + key + "\" is not a text.");
        std::string value = found->get<std::string>();
        if (std::string_view(key) == kCurrencyKey && !isCurrency(value))
            throw BackupError("The backup's currency \"" + value + "\" is not offered.");
        parsed.texts[i] = std::move(value);
    }
    const auto limit = record.find(kLowStockKey);
    if (limit != record.end() && !limit->is_null()) {
        // 5.0 and "5" are refused as not being integers. The unsigned comparison comes before the
        // signed read, so a number above the int64_t range never reaches that conversion.
        if (!limit->is_number_integer() ||
            (limit->is_number_unsigned() &&
             limit->get<uint64_t>() > uint64_t(std::numeric_limits<int64_t>::max())) ||
            limit->get<int64_t>() < 0)
            throw BackupError(
                "The backup's \"defaultLowStockLimit\" is not a whole number of 0 or more.");
        parsed.defaultLowStockLimit = limit->get<int64_t>();
    }
    return parsed;
}

QCoro::Task<void> applyBackup(std::shared_ptr<prefs::Preferences> store, std::string uid,
                              BackupRecord record) {
    // One write: a failure leaves every value as it was, never half a restore.
    auto change = [&](prefs::Preferences::Editor& editor) {
        for (int i = 0; i < BackupRecord::kTextCount; ++i) {
            if (record.texts[i])
                editor.setString(storedKeyOf(i, uid), *record.texts[i]);
        }
        if (record.defaultLowStockLimit)
            editor.setInt(kLowStockKey, *record.defaultLowStockLimit);
    };
    auto writing = store->edit(change);
    co_await std::move(writing);
}

}  // namespace ostrel::settings
