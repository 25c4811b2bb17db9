#pragma once

// The local settings of an account: its business information keys, the shared currency and
// low-stock default, and the backup record kept beside them in the preferences store.

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <qcoro/qcorotask.h>

namespace prefs {
class Preferences;
}

namespace ostrel::settings {

inline constexpr const char* kCurrencyKey = "currency";
inline constexpr const char* kLowStockKey = "defaultLowStockLimit";
inline constexpr const char* kBackupPrefix = "ostrelapp_backup_";
inline constexpr const char* kDefaultCurrency = "NGN";
inline constexpr int64_t kDefaultLowStockLimit = 5;
inline constexpr std::array<const char*, 4> kCurrencies = {"NGN", "USD", "GBP", "EUR"};

// The six business values, in the order of the dialog's fields.
enum BusinessField { Name, Phone, Email, Registration, Tin, Address, BusinessFieldCount };
using BusinessInformation = std::array<QString, BusinessFieldCount>;

// "businessName", "businessPhone", ... (the backup's keys, and the stored keys before "_" + uid).
const char* businessFieldName(int field);
// The key of `field` for the account `uid`, e.g. "businessName_" + uid.
std::string businessKey(int field, const std::string& uid);
std::string backupKey(const std::string& uid);

// Each value trimmed.
BusinessInformation trimmed(BusinessInformation values);
// The stored values, empty where absent.
BusinessInformation readBusinessInformation(const prefs::Preferences& store, const std::string& uid);

bool isCurrency(std::string_view code);
// The stored currency when it is one of kCurrencies, else NGN.
std::string storedCurrency(const prefs::Preferences& store);
// The text of the low-stock field as a whole number of 0 or more; none for anything else
// (empty, signs other than a leading "+", decimals, letters, out of range).
std::optional<int64_t> parseLowStockLimit(const QString& text);

// The backup's values; none where the record holds null or leaves the key out.
struct BackupRecord {
    static constexpr int kTextCount = 11;  // the four opaque lists, six business values, currency
    std::array<std::optional<std::string>, kTextCount> texts;
    std::optional<int64_t> defaultLowStockLimit;
};
// The record's keys in their order (the twelfth is "defaultLowStockLimit").
const char* backupKeyName(int index);

// The compact JSON text of the current values, every key present (null when not stored).
std::string buildBackup(const prefs::Preferences& store, const std::string& uid);

// Refused backup texts: the message says what is wrong.
class BackupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// Checks the whole text before anything is stored: a JSON object with only the record's keys,
// each null or of its type (a known currency code, a whole number of 0 or more).
BackupRecord parseBackup(const std::string& text);
// Stores the record's present values in one write of the store: all of them or none.
[[nodiscard]] QCoro::Task<void> applyBackup(std::shared_ptr<prefs::Preferences> store,
                                            std::string uid, BackupRecord record);

}  // namespace ostrel::settings
