#include "main/data_base_page.h"

#include "main/main_window.h"
#include "main/table_model.h"
#include "ui_data_base_page.h"

#include <QHeaderView>
#include <QStyle>

#include <algorithm>

namespace velmora {

namespace {

// A column is measured on its first rows and on rows spread over the rest,
// so a table of any length is laid out at once: at most 1000 rows of a
// column, and about 200 000 cells of the whole table.
constexpr int kRowsMeasured = 1000;
constexpr int kCellsMeasured = 200000;
constexpr int kWidestColumn = 600;

} // namespace

DataBasePage::DataBasePage(TForm1 &form, QWidget *parent)
    : Page(form, parent), m_ui(std::make_unique<Ui::DataBasePage>())
{
    m_ui->setupUi(this);
    m_model = new TableModel(state().Table, this);
    QTableView *grid = m_ui->StringGrid1;
    grid->setModel(m_model);
    // Fixed row heights and column widths: nothing is measured per cell, so
    // a table of any length opens and scrolls at once.  The user resizes a
    // column by its header's edge; a double-click there fits it to its text.
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->horizontalHeader()->setDefaultSectionSize(80);
    grid->verticalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A value is shown whole or cut at the edge, never shortened with "...".
    grid->setTextElideMode(Qt::ElideNone);
}

DataBasePage::~DataBasePage() = default;

QTableView *DataBasePage::StringGrid1() const { return m_ui->StringGrid1; }

void DataBasePage::beginTableChange() { m_model->beginReset(); }

void DataBasePage::endTableChange()
{
    m_model->endReset();
    fitColumns();
}

int DataBasePage::fittingWidth(int column) const
{
    QTableView *grid = m_ui->StringGrid1;
    const int rows = m_model->rowCount();
    QFont bold = grid->font();
    bold.setBold(true);
    const QFontMetrics plain(grid->font());
    const QFontMetrics names(bold);
    // The room a cell's text takes beside the text itself, as the view's
    // items draw it.
    const int margin = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) + 6;
    int widest = 0;
    const auto measure = [&](int row) {
        const QString text = m_model->index(row, column).data().toString();
        widest = std::max(widest, (row == 0 ? names : plain).horizontalAdvance(text));
    };
    const int sampled = std::clamp(kCellsMeasured / std::max(1, m_model->columnCount()), 20, kRowsMeasured);
    const int head = std::min(rows, sampled / 2);
    for (int row = 0; row < head; ++row)
        measure(row);
    if (rows > head) {
        const int rest = rows - head;
        const int step = std::max(1, rest / (sampled - sampled / 2));
        for (int row = head; row < rows; row += step)
            measure(row);
        measure(rows - 1);
    }
    const QFontMetrics header(grid->horizontalHeader()->font());
    const QStringList lines = m_model->headerData(column, Qt::Horizontal).toString().split(QLatin1Char('\n'));
    for (const QString &line : lines)
        widest = std::max(widest, header.horizontalAdvance(line));
    return std::clamp(widest + margin, 24, kWidestColumn);
}

void DataBasePage::detachTable() { m_ui->StringGrid1->setModel(nullptr); }

void DataBasePage::fitColumns()
{
    QHeaderView *header = m_ui->StringGrid1->horizontalHeader();
    const int columns = m_model->columnCount();
    for (int column = 0; column < columns; ++column)
        header->resizeSection(column, fittingWidth(column));
}

} // namespace velmora
