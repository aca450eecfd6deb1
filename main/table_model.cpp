#include "main/table_model.h"

#include "database/table_store.h"

#include <QFont>

#include <limits>

namespace velmora {

namespace {
int clampCount(std::size_t n)
{
    return n > std::size_t(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(n);
}
} // namespace

TableModel::TableModel(const TableStore &table, QObject *parent) : QAbstractTableModel(parent), m_table(table) {}

int TableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : clampCount(m_table.rowCount());
}

int TableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : clampCount(m_table.columnCount());
}

QVariant TableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::FontRole && index.row() == 0) {
        QFont bold; // row 0 names the columns
        bold.setBold(true);
        return bold;
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole)
        return {};
    const std::string_view text = m_table.cell(std::size_t(index.column()), std::size_t(index.row()));
    if (role == Qt::ToolTipRole && text.size() < 16)
        return {};
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    Q_UNUSED(orientation);
    return section;
}

} // namespace velmora
