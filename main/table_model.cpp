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

QString TableModel::columnName(int column) const
{
    const std::string_view name = m_table.cell(std::size_t(column), 0);
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section < 0)
        return {};
    // A column's header carries its number over its name (row 0), so the
    // names stay in view however far the grid is scrolled; rows are
    // numbered as the table counts them, row 0 being the names' row.
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section) : QVariant();
    switch (role) {
    case Qt::DisplayRole: {
        const QString name = columnName(section);
        return name.isEmpty() ? QString::number(section) : QString::number(section) + QLatin1Char('\n') + name;
    }
    case Qt::ToolTipRole:
        return columnName(section);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    default:
        return {};
    }
}

} // namespace velmora
