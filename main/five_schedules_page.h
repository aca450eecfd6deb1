#pragma once
// The "5 Schedules" page: five stacked strip charts drawn in step, with
// their selectors, name and maximum labels and the run controls.
#include "main/page.h"

#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QTimer;
namespace Ui { class FiveSchedulesPage; }

namespace velmora {

class ChartView;

class FiveSchedulesPage : public Page {
    Q_OBJECT
public:
    explicit FiveSchedulesPage(TForm1 &form, QWidget *parent = nullptr);
    ~FiveSchedulesPage() override;

    Ui::FiveSchedulesPage *ui() const { return m_ui.get(); }

    // Chart K = 1 .. 5: selector ComboBox5 .. ComboBox9, chart Chart4 ..
    // Chart8 (its first series LineSeries2/8/14/20/26 has index 0), name
    // label Label6/24/26/28/30, maximum label Label7/25/27/29/31.
    QComboBox *selector(int k) const;
    ChartView *chart(int k) const;
    QLabel *nameLabel(int k) const;
    QLabel *maximumLabel(int k) const;

    QPushButton *constructButton() const; // Button9
    QPushButton *abortButton() const;     // Button11
    QTimer *Timer4 = nullptr;             // one point per tick
    QTimer *Timer5 = nullptr;             // one spline interval per tick

    bool runPaused() const;

    void layoutPage() override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void configureCharts();
    std::unique_ptr<Ui::FiveSchedulesPage> m_ui;
};

} // namespace velmora
