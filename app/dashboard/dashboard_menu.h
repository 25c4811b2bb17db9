#pragma once

// The dashboard's fixed menu table, who may open which entry, the counter tiles and the width
// rules of its layout. Pure functions, so the rules are tested without a window.

#include <QColor>
#include <QString>

#include <string>
#include <string_view>
#include <vector>

namespace ostrel::dashboard {

// One menu entry. The index is the entry's identifier: it is the same in every role's menu.
struct MenuEntry {
    int index;
    QString title;
    // Material Design icon name.
    QString icon;
    QColor color;
    // What the content area shows for it: "home", "settings" or the screen's class name.
    QString screen;
};

inline constexpr int kHomeIndex = 0;

// The entries of the current mode and role, in index order: platform owner mode the console
// entry only; "owner" all; "admin" and "manager" 0 to 7; any other role 0 to 4.
std::vector<MenuEntry> menuItems(bool platformOwner, std::string_view role);
// Whether the mode and role may open `index` (the role is already trimmed and lower-cased and
// is compared exactly).
bool canAccessMenu(bool platformOwner, std::string_view role, int index);
// The indexes of menuItems that canAccessMenu allows, ascending.
std::vector<int> visibleMenuIndexes(bool platformOwner, std::string_view role);
// The entry with `index` in the mode's table, or nullptr.
const MenuEntry* menuEntry(bool platformOwner, int index);

// A counter tile of the home page: its colour follows from its title.
struct DashboardCard {
    QString title;
    QString value;
    QString icon;

    static QColor _getCardColor(const QString& title);
};

// The tiles in page order; "Expenses" only for a role other than "staff".
std::vector<DashboardCard> dashboardCards(std::string_view role, double totalSales,
                                          int totalTransactions, int totalCustomers,
                                          double totalExpenses);

// Layout rules: side navigation from this width of the dashboard; one column of tiles below
// this width of the grid, with these width-to-height ratios.
inline constexpr double kWideLayoutWidth = 800;
inline constexpr double kTwoColumnGridWidth = 600;
inline constexpr double kOneColumnTileRatio = 2.5;
inline constexpr double kTwoColumnTileRatio = 2.2;
inline bool isWideLayout(double width) {
    return width >= kWideLayoutWidth;
}
inline int cardColumns(double gridWidth) {
    return gridWidth < kTwoColumnGridWidth ? 1 : 2;
}
inline double cardAspectRatio(double gridWidth) {
    return cardColumns(gridWidth) == 1 ? kOneColumnTileRatio : kTwoColumnTileRatio;
}

}  // namespace ostrel::dashboard
