/*
 * Moves a list view from its old rows to new ones with few signals. setRows compares the two key
 * lists, groups equal neighbouring steps into runs and applies them from top to bottom, or falls
 * back to a full reset. Row maps come from the builder when a row is read. The builder gets just a
 * row number, so the records behind it must already be in the new order when setRows is called.
 */
#include "row_list_model.h"

#include <unordered_set>
#include <utility>

namespace ostrel {

namespace {

enum class Step { Keep, Change, Remove, Insert };

// The steps that turn `from` into `to` when both keep their common rows in the same order;
// empty with `ok` false otherwise.
std::vector<Step> stepsBetween(const std::vector<RowListModel::Key>& from,
                               const std::vector<RowListModel::Key>& to, bool& ok) {
    std::unordered_set<std::string> inFrom, inTo;
    inFrom.reserve(from.size());
    inTo.reserve(to.size());
    for (const auto& k : from)
        inFrom.insert(k.id);
    for (const auto& k : to)
        inTo.insert(k.id);
    // A set smaller than its list means an id occurred twice; rows could then not be matched by
    // id, and the caller resets.
    ok = inFrom.size() == from.size() && inTo.size() == to.size();  // keys must be unique
    std::vector<Step> steps;
    size_t i = 0, j = 0;
    while (ok && (i < from.size() || j < to.size())) {
        // From A B C to A C D this gives Keep A, Remove B, Keep C, Insert D. From A B to B A, the
        // first ids differ but both exist on either side, so no step fits and the walk gives up.
        if (i < from.size() && j < to.size() && from[i].id == to[j].id) {
            steps.push_back(from[i].stamp == to[j].stamp ? Step::Keep : Step::Change);
            ++i;
            ++j;
        } else if (i < from.size() && !inTo.contains(from[i].id)) {
            steps.push_back(Step::Remove);
            ++i;
        } else if (j < to.size() && !inFrom.contains(to[j].id)) {
            steps.push_back(Step::Insert);
            ++j;
        } else {
            ok = false;  // a row moved
        }
    }
    return steps;
}

// Counts the groups of equal neighbouring steps, which is the number of signals setRows would send
// for rows: Keep, Change, Change, Remove makes 2.
int runsOf(const std::vector<Step>& steps) {
    int runs = 0;
    for (size_t s = 0; s < steps.size(); ++s) {
        if (steps[s] != Step::Keep && (s == 0 || steps[s - 1] != steps[s]))
            ++runs;
    }
    return runs;
}

}  // namespace

RowListModel::RowListModel(Builder builder, QObject* parent)
    : QAbstractListModel(parent), m_builder(std::move(builder)) {}

void RowListModel::reset(std::vector<Key> keys) {
    // The sizes must be compared before the move below replaces the old keys.
    const bool countMoves = keys.size() != m_keys.size();
    beginResetModel();
    m_keys = std::move(keys);
    // The cached map is known by its row number alone, so after a change of keys it could be
    // served for a different row.
    m_cachedRow = -1;
    endResetModel();
    if (countMoves)
        emit countChanged();
}

void RowListModel::setRows(std::vector<Key> keys) {
    bool ok = false;
    const auto steps = stepsBetween(m_keys, keys, ok);
    if (!ok || runsOf(steps) > kMaxRuns) {
        reset(std::move(keys));
        return;
    }
    const size_t before = m_keys.size();
    m_cachedRow = -1;
    // Applied in order: `at` is the row of the list being changed that the step is about.
    int at = 0;
    size_t next = 0;  // index into `keys`
    for (size_t s = 0; s < steps.size();) {
        size_t end = s;
        while (end < steps.size() && steps[end] == steps[s])
            ++end;
        const int n = static_cast<int>(end - s);
        switch (steps[s]) {
        case Step::Keep:
            at += n;
            next += static_cast<size_t>(n);
            break;
        case Step::Change:
            for (int r = 0; r < n; ++r)
                m_keys[static_cast<size_t>(at + r)] = keys[next + static_cast<size_t>(r)];
            // The new keys are stored before the signal, because a view may read the rows while
            // handling it.
            emit dataChanged(index(at), index(at + n - 1), {kRowRole});
            at += n;
            next += static_cast<size_t>(n);
            break;
        // Neither index advances: the rows below move up to `at`, and removed rows have no
        // counterpart in `keys`.
        case Step::Remove:
            beginRemoveRows({}, at, at + n - 1);
            m_keys.erase(m_keys.begin() + at, m_keys.begin() + at + n);
            endRemoveRows();
            break;
        case Step::Insert:
            beginInsertRows({}, at, at + n - 1);
            m_keys.insert(m_keys.begin() + at, keys.begin() + static_cast<std::ptrdiff_t>(next),
                          keys.begin() + static_cast<std::ptrdiff_t>(next) + n);
            endInsertRows();
            at += n;
            next += static_cast<size_t>(n);
            break;
        }
        s = end;
    }
    if (m_keys.size() != before)
        emit countChanged();
}

QVariantMap RowListModel::get(int row) const {
    if (row < 0 || row >= count() || !m_builder)
        return {};
    // A cached row of -1 matches nothing here, since negative rows were refused above.
    if (row != m_cachedRow) {
        m_cached = m_builder(row);
        m_cachedRow = row;
    }
    return m_cached;
}

QVariantList RowListModel::toList() const {
    QVariantList list;
    list.reserve(count());
    for (int r = 0; r < count(); ++r)
        list.append(get(r));
    return list;
}

int RowListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat, so a valid parent, being a row itself, has no children.
    return parent.isValid() ? 0 : count();
}

QVariant RowListModel::data(const QModelIndex& index, int role) const {
    if (role != kRowRole || !index.isValid())
        return {};
    return get(index.row());
}

QHash<int, QByteArray> RowListModel::roleNames() const {
    return {{kRowRole, "row"}};
}

}  // namespace ostrel
