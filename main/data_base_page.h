#pragma once
// The "Data Base" page: the table in StringGrid1, filling the page.
#include "main/page.h"

#include <memory>

class QTableView;
namespace Ui {
class DataBasePage;
}

namespace velmora {

class TableModel;

class DataBasePage : public Page {
    Q_OBJECT
public:
    explicit DataBasePage(TForm1 &form, QWidget *parent = nullptr);
    ~DataBasePage() override;

    Ui::DataBasePage *ui() const { return m_ui.get(); }
    QTableView *StringGrid1() const;
    TableModel *model() const { return m_model; }

    // Around a wholesale change of the table in the state.
    void beginTableChange();
    void endTableChange();

    // Gives every column the width of its widest text (its header, its
    // name and its values, measured on a sample of the rows of a long
    // table), within 24 .. 600 pixels.  Done on each new table.
    void fitColumns();
    // The grid shows nothing from now on (the window is going).
    void detachTable();
    int fittingWidth(int column) const;

private:
    std::unique_ptr<Ui::DataBasePage> m_ui;
    TableModel *m_model;
};

} // namespace velmora
