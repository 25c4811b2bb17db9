// The shared row model: bringing the rows to a new list signals only what differs, keeps the
// model consistent for a view (QAbstractItemModelTester), and falls back to a reset for a
// reordering or changes scattered over many places.
#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "ui/row_list_model.h"

namespace {

using ostrel::RowListModel;

// Keys written as "a b c"; a trailing '*' gives the row another stamp.
std::vector<RowListModel::Key> keys(const std::string& text) {
    std::vector<RowListModel::Key> out;
    std::string word;
    auto flush = [&] {
        if (word.empty())
            return;
        const bool changed = word.back() == '*';
        if (changed)
            word.pop_back();
        out.push_back({word, changed ? 2u : 1u});
        word.clear();
    };
    for (char c : text + ' ') {
        if (c == ' ')
            flush();
        else
            word += c;
    }
    return out;
}

struct Case {
    const char* name;
    std::string from, to;
    int inserted, removed, changed, resets;  // signals, each a run of rows
};

class RowListModelChange : public testing::TestWithParam<Case> {};

TEST_P(RowListModelChange, SignalsOnlyWhatDiffers) {
    const Case& c = GetParam();
    // The row maps show the key of the row asked for, as the screens build them.
    std::vector<RowListModel::Key> current;
    RowListModel model([&](int row) {
        return QVariantMap{{"id", QString::fromStdString(current[size_t(row)].id)}};
    });
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    current = keys(c.from);
    model.setRows(current);
    QSignalSpy inserted(&model, &RowListModel::rowsInserted);
    QSignalSpy removed(&model, &RowListModel::rowsRemoved);
    QSignalSpy changed(&model, &RowListModel::dataChanged);
    QSignalSpy resets(&model, &RowListModel::modelReset);
    current = keys(c.to);
    model.setRows(current);
    EXPECT_EQ(inserted.count(), c.inserted);
    EXPECT_EQ(removed.count(), c.removed);
    EXPECT_EQ(changed.count(), c.changed);
    EXPECT_EQ(resets.count(), c.resets);
    ASSERT_EQ(model.keys(), current);
    for (int r = 0; r < model.count(); ++r)
        EXPECT_EQ(model.get(r)["id"].toString().toStdString(), current[size_t(r)].id);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RowListModelChange,
    testing::Values(Case{"Unchanged", "a b c", "a b c", 0, 0, 0, 0},
                    Case{"NewSaleFirst", "a b c", "n a b c", 1, 0, 0, 0},
                    Case{"OneDeleted", "a b c d", "a c d", 0, 1, 0, 0},
                    Case{"OneChanged", "a b c", "a b* c", 0, 0, 1, 0},
                    Case{"AdjacentChangesOneRun", "a b c d", "a b* c* d", 0, 0, 1, 0},
                    Case{"SearchNarrows", "a b c d e", "b d", 0, 3, 0, 0},
                    Case{"SearchWidens", "b d", "a b c d e", 3, 0, 0, 0},
                    Case{"Mixed", "a b c d", "x a c* d y", 2, 1, 1, 0},
                    Case{"EverythingGoes", "a b", "", 0, 1, 0, 0},
                    Case{"FirstLoad", "", "a b", 1, 0, 0, 0},
                    Case{"Reordered", "a b c", "c b a", 0, 0, 0, 1},
                    Case{"DuplicateKeys", "a b", "a a b", 0, 0, 0, 1}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(RowListModel, ManyScatteredChangesReset) {
    std::string from, to;
    for (int i = 0; i < 400; ++i) {
        from += " r" + std::to_string(i);
        if (i % 2)
            to += " r" + std::to_string(i);
    }
    RowListModel model([](int) { return QVariantMap{}; });
    model.setRows(keys(from));
    QSignalSpy removed(&model, &RowListModel::rowsRemoved);
    QSignalSpy resets(&model, &RowListModel::modelReset);
    QSignalSpy count(&model, &RowListModel::countChanged);
    model.setRows(keys(to));
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(count.count(), 1);
    EXPECT_EQ(model.count(), 200);
}

}  // namespace
