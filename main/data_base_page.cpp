#include "main/data_base_page.h"

#include "main/main_window.h"
#include "main/table_model.h"
#include "ui_data_base_page.h"

#include <QHeaderView>

namespace velmora {

DataBasePage::DataBasePage(TForm1 &form, QWidget *parent)
    : Page(form, parent), m_ui(std::make_unique<Ui::DataBasePage>())
{
    m_ui->setupUi(this);
    m_model = new TableModel(state().Table, this);
    QTableView *grid = m_ui->StringGrid1;
    grid->setModel(m_model);
    // Fixed row heights and column widths: nothing is measured per cell, so
    // a table of any length opens and scrolls at once.
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->horizontalHeader()->setDefaultSectionSize(80);
}

DataBasePage::~DataBasePage() = default;

QTableView *DataBasePage::StringGrid1() const { return m_ui->StringGrid1; }

void DataBasePage::beginTableChange() { m_model->beginReset(); }

void DataBasePage::endTableChange() { m_model->endReset(); }

} // namespace velmora
