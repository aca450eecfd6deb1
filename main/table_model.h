#pragma once
// The grid's model: it reads the cells straight from the table store, so a
// table of any size is shown without one object per cell.
#include <QAbstractTableModel>

namespace velmora {

class TableStore;

class TableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TableModel(const TableStore &table, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The text of row 0 of the column: its name.
    QString columnName(int column) const;

    // The store is about to change / has changed wholesale.
    void beginReset() { beginResetModel(); }
    void endReset() { endResetModel(); }

private:
    const TableStore &m_table;
};

} // namespace velmora
