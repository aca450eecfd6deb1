#pragma once
// The options window (Form4), shown modally over the main window.  It holds
// the sample interval, which the time labels of the pages count with, and
// offers the interval a newly opened table suggests.
#include <QDialog>
#include <memory>

class QDoubleSpinBox;
class QLabel;
class QPushButton;

namespace Ui {
class TForm4;
}

namespace velmora {

class TForm4 : public QDialog {
    Q_OBJECT
public:
    explicit TForm4(QWidget *parent = nullptr);
    ~TForm4() override;

    QDoubleSpinBox *sampleIntervalEdit() const { return m_interval; } // "SampleIntervalEdit"
    QLabel *suggestionLabel() const { return m_suggestion; }          // "SuggestionLabel"
    QPushButton *takeSuggestionButton() const { return m_take; }      // "TakeSuggestionButton"

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showInterval();
    void showSuggestion();

    std::unique_ptr<Ui::TForm4> ui;
    QDoubleSpinBox *m_interval = nullptr;
    QLabel *m_suggestion = nullptr;
    QPushButton *m_take = nullptr;
};

} // namespace velmora
