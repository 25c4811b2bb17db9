#pragma once

// The one list model the screens hand to their ListViews. It knows each shown row only by a
// key and a stamp; the row's map is built on demand from the screen's records when a delegate
// asks for it. Bringing the rows to a new list signals only what differs: removed and inserted
// rows, and rows whose stamp changed.

#include <QAbstractListModel>
#include <QByteArray>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace ostrel {

class RowListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screens make their row lists.")

    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    // A shown row: its record's key and a stamp that changes when what it shows does.
    struct Key {
        std::string id;
        size_t stamp = 0;
        bool operator==(const Key&) const = default;
    };
    using Builder = std::function<QVariantMap(int row)>;
    // Folds `value` into a stamp (screens stamp rows from the fields they show).
    static constexpr size_t mixed(size_t stamp, size_t value) {
        return stamp ^ (value + 0x9e3779b97f4a7c15ULL + (stamp << 6) + (stamp >> 2));
    }

    // The row's map is the role "row"; delegates read `model.row`.
    explicit RowListModel(Builder builder, QObject* parent = nullptr);

    int count() const { return static_cast<int>(m_keys.size()); }
    const std::vector<Key>& keys() const { return m_keys; }
    // Makes `keys` the shown rows. Rows that stay keep their delegates; a reordering, or more
    // scattered changes than a view handles quickly, resets the list instead.
    void setRows(std::vector<Key> keys);
    // The rows' maps at once (for checks; views read rows one by one).
    QVariantList toList() const;
    Q_INVOKABLE QVariantMap get(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    static constexpr int kRowRole = Qt::UserRole + 1;
    // More separate runs of changes than this reset the list.
    static constexpr int kMaxRuns = 64;

signals:
    void countChanged();

private:
    void reset(std::vector<Key> keys);

    Builder m_builder;
    std::vector<Key> m_keys;
    // A delegate reads a row's roles one after another: the last map built is kept.
    mutable int m_cachedRow = -1;
    mutable QVariantMap m_cached;
};

}  // namespace ostrel
