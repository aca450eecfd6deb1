/*
 * Edits the sample interval, which is kept outside this window. A value entered goes out through
 * setSampleInterval(), and the notifier's signals bring changes back, so the box also follows
 * changes made elsewhere. The suggestion's text and button appear only while there is a suggestion
 * to offer.
 */
#include "app/options_window.h"

#include "app/window_look.h"
#include "main/sample_interval.h"
#include "ui_options_window.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>

#include <cmath>

namespace velmora {

namespace {

// Seconds as a person writes them: "0.5", "0.02", "2", not "0.500000".
QString secondsText(double seconds) { return QLocale().toString(seconds, 'g', 10); }

// Changes only how a value is written; reading typed text and keeping to the range stay with
// QDoubleSpinBox.
class SecondsBox : public QDoubleSpinBox {
public:
    using QDoubleSpinBox::QDoubleSpinBox;
    QString textFromValue(double value) const override { return secondsText(value); }
};

} // namespace

TForm4::TForm4(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TForm4>())
{
    ui->setupUi(this);
    look::setBaseFont(this);
    look::makeFixedWithCloseBox(this);
    look::setBackground(this, QColor(227, 242, 251));

    auto *label = new QLabel(tr("Sample interval, s"), this);
    label->setObjectName(QStringLiteral("SampleIntervalLabel"));
    label->setGeometry(24, 28, 170, 20);

    m_interval = new SecondsBox(this);
    m_interval->setObjectName(QStringLiteral("SampleIntervalEdit"));
    m_interval->setGeometry(200, 24, 110, 24);
    // The box rounds its limits to its decimals: with the default two, the lower limit of 0.000001
    // would become 0 and let a zero interval in.
    m_interval->setDecimals(6);
    m_interval->setRange(0.000001, 86400.0);
    m_interval->setSingleStep(0.1);
    // Without tracking, typing 0.25 sends one value when the entry is finished, not 0 and 0.2 on
    // the way.
    m_interval->setKeyboardTracking(false);
    label->setBuddy(m_interval);

    auto *hint = new QLabel(tr("The time between two rows of a table. The \"T= ... s.\" labels of the pages count "
                               "the rows with it."),
                            this);
    hint->setObjectName(QStringLiteral("SampleIntervalHint"));
    hint->setWordWrap(true);
    hint->setGeometry(24, 56, 476, 36);

    m_suggestion = new QLabel(this);
    m_suggestion->setObjectName(QStringLiteral("SuggestionLabel"));
    m_suggestion->setWordWrap(true);
    m_suggestion->setGeometry(24, 110, 476, 36);

    m_take = new QPushButton(this);
    m_take->setObjectName(QStringLiteral("TakeSuggestionButton"));
    m_take->setGeometry(24, 152, 200, 25);

    connect(m_interval, &QDoubleSpinBox::valueChanged, this, [](double seconds) { setSampleInterval(seconds); });
    connect(m_take, &QPushButton::clicked, this, [] { takeSampleIntervalSuggestion(); });
    // With this as the context object, Qt drops the connections along with the window, so the
    // notifier cannot call into a deleted one.
    connect(sampleIntervalNotifier(), &SampleIntervalNotifier::changed, this, [this] { showInterval(); });
    connect(sampleIntervalNotifier(), &SampleIntervalNotifier::suggestionChanged, this, [this] { showSuggestion(); });
    showInterval();
    showSuggestion();
}

TForm4::~TForm4() = default;

void TForm4::showEvent(QShowEvent *event)
{
    showInterval();
    showSuggestion();
    QDialog::showEvent(event);
}

void TForm4::showInterval()
{
    // Keeps setValue() from emitting valueChanged, which would send the box's rounded value back
    // as if the user had entered it: 0.12345678 would return as 0.123457.
    const QSignalBlocker quiet(m_interval);
    m_interval->setValue(sampleInterval());
}

void TForm4::showSuggestion()
{
    const std::optional<IntervalSuggestion> offered = sampleIntervalSuggestion();
    m_suggestion->setVisible(offered.has_value());
    m_take->setVisible(offered.has_value());
    if (!offered)
        return;
    // Both texts go into one arg() call, which fills the markers in a single pass, so a column
    // name that itself contains "%2" stays as it is.
    m_suggestion->setText(
        tr("The column \"%1\" of the table opened steps by %2 s.").arg(offered->column, secondsText(offered->seconds)));
    m_take->setText(tr("Use %1 s").arg(secondsText(offered->seconds)));
}

} // namespace velmora
