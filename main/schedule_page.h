#pragma once
// The "Schedule" page: up to six time curves on Chart1 and their controls.
#include "main/page.h"

#include <memory>

class QComboBox;
class QPushButton;
class QTimer;
namespace Ui { class SchedulePage; }

namespace velmora {

class ChartView;

class SchedulePage : public Page {
    Q_OBJECT
public:
    explicit SchedulePage(TForm1 &form, QWidget *parent = nullptr);
    ~SchedulePage() override;

    // Every control of the page by its own name: ui()->ComboBox1, ui()->UpDown2 ...
    Ui::SchedulePage *ui() const { return m_ui.get(); }
    QComboBox *ComboBox1() const;
    QPushButton *consGraphButton() const;
    ChartView *Chart1() const;
    QTimer *Timer1 = nullptr;

    // Series of Chart1 in the order of SeriesNo: Series1, Series7, Series2,
    // Series3, Series4, Series5.
    static constexpr int kSeriesCount = 6;

    void layoutPage() override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void configureChart();
    std::unique_ptr<Ui::SchedulePage> m_ui;
};

} // namespace velmora
