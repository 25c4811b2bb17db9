/*
 * Holds the two fixed menu tables and decides from mode and role which entries are listed, which
 * may be opened and which counter tiles appear. menuItems cuts the company table at the role's
 * highest index, canAccessMenu judges a single index, and visibleMenuIndexes joins the two. The
 * tables are built once and never change, so entries can be handed out by pointer.
 */
#include "dashboard_menu.h"

#include "models/account_documents.h"
#include "models/formatting.h"

namespace ostrel::dashboard {
namespace {

// Material Design palette, shade 500 unless named.
const QColor kBlue(0x21, 0x96, 0xF3);
const QColor kIndigo(0x3F, 0x51, 0xB5);
const QColor kOrange(0xFF, 0x98, 0x00);
const QColor kTeal(0x00, 0x96, 0x88);
const QColor kRed(0xF4, 0x43, 0x36);
const QColor kPurple(0x9C, 0x27, 0xB0);
const QColor kAmber700(0xFF, 0xA0, 0x00);
const QColor kCyan(0x00, 0xBC, 0xD4);
const QColor kBlueGrey(0x60, 0x7D, 0x8B);
const QColor kDeepPurple(0x67, 0x3A, 0xB7);

// Indexes are identifiers and not positions: there is no 8, so "Company Users" is the ninth entry
// but has index 9. Look entries up with menuEntry instead of subscripting the table.
const std::vector<MenuEntry>& companyMenu() {
    static const std::vector<MenuEntry> menu = {
        {0, "Dashboard", "dashboard", kBlue, "home"},
        {1, "Customers", "people", kIndigo, "CustomersScreen"},
        {2, "Products", "inventory_2", kOrange, "ProductsScreen"},
        {3, "Transactions", "receipt_long", kTeal, "TransactionsScreen"},
        {4, "Credit Book", "account_balance_wallet", kRed, "CreditBookScreen"},
        {5, "Expenses", "money_off", kPurple, "ExpensesScreen"},
        {6, "Reports", "bar_chart", kAmber700, "ReportsScreen"},
        {7, "Activity Log", "history", kCyan, "ActivityLogScreen"},
        {9, "Company Users", "manage_accounts", kBlueGrey, "CompanyUsersScreen"},
        {10, "Branches", "store", kBlue, "BranchesScreen"},
        {11, "Settings", "settings", kIndigo, "settings"},
    };
    return menu;
}

const std::vector<MenuEntry>& platformOwnerMenu() {
    static const std::vector<MenuEntry> menu = {
        {0, "Platform Owner", "admin_panel_settings", kBlue, "PlatformOwnerScreen"},
    };
    return menu;
}

// The highest index of the role's menu.
int lastMenuIndex(std::string_view role) {
    // These limits are repeated in canAccessMenu and must change together with it. A role that
    // matches none of the names also gets 4 here, while canAccessMenu refuses it everything.
    if (role == docs::role::kOwner)
        return 11;
    if (role == docs::role::kAdmin || role == docs::role::kManager)
        return 7;
    return 4;
}

}  // namespace

std::vector<MenuEntry> menuItems(bool platformOwner, std::string_view role) {
    if (platformOwner)
        return platformOwnerMenu();
    std::vector<MenuEntry> entries;
    const int last = lastMenuIndex(role);
    for (const MenuEntry& e : companyMenu()) {
        // For "admin" the limit is 7, which keeps the eight entries 0 to 7; for "owner" it is 11,
        // which keeps the whole table.
        if (e.index <= last)
            entries.push_back(e);
    }
    return entries;
}

// For a platform owner or "owner" the answer is true for any number, even one without an entry
// such as 8, so callers also have to check that the entry exists.
bool canAccessMenu(bool platformOwner, std::string_view role, int index) {
    if (platformOwner || role == docs::role::kOwner)
        return true;
    if (role == docs::role::kAdmin || role == docs::role::kManager)
        return index >= 0 && index <= 7;
    if (role == docs::role::kStaff)
        return index >= 0 && index <= 4;
    return false;
}

std::vector<int> visibleMenuIndexes(bool platformOwner, std::string_view role) {
    std::vector<int> indexes;
    // An unknown role shows why both checks are made: menuItems lists 0 to 4, canAccessMenu
    // rejects each of them, and the result is empty.
    for (const MenuEntry& e : menuItems(platformOwner, role)) {
        if (canAccessMenu(platformOwner, role, e.index))
            indexes.push_back(e.index);
    }
    return indexes;
}

const MenuEntry* menuEntry(bool platformOwner, int index) {
    // Both functions return references to static tables, so the loop runs over the tables
    // themselves and the returned pointer stays valid. Returning either table by value would leave
    // it dangling.
    for (const MenuEntry& e : platformOwner ? platformOwnerMenu() : companyMenu()) {
        if (e.index == index)
            return &e;
    }
    return nullptr;
}

QColor DashboardCard::_getCardColor(const QString& title) {
    // The titles must match those in dashboardCards letter for letter; a tile renamed only there
    // falls through to indigo.
    if (title == QLatin1String("Total Sales"))
        return kBlue;
    if (title == QLatin1String("Total Customers"))
        return kDeepPurple;
    if (title == QLatin1String("Transactions"))
        return kTeal;
    if (title == QLatin1String("Expenses"))
        return kRed;
    return kIndigo;
}

std::vector<DashboardCard> dashboardCards(std::string_view role, double totalSales,
                                          int totalTransactions, int totalCustomers,
                                          double totalExpenses) {
    std::vector<DashboardCard> cards = {
        {"Total Sales", QString::fromStdString(formatNaira(totalSales)), "trending_up"},
        {"Transactions", QString::number(totalTransactions), "receipt_long"},
        {"Total Customers", QString::number(totalCustomers), "people"},
    };
    if (role != docs::role::kStaff)
        cards.push_back(
            {"Expenses", QString::fromStdString(formatNaira(totalExpenses)), "money_off"});
    return cards;
}

}  // namespace ostrel::dashboard
