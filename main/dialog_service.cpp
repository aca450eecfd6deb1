/*
 * Turns the window's dialog requests into Qt dialogs and hands the outcome back as plain values.
 * Opening and saving share runFileDialog(), which converts the "description|patterns" filter into
 * Qt's form, runs the dialog and maps the chosen filter back to its 1-based index. Both directions
 * go through nameFilterList(), so the strings compared are built by the same rules. Progress is a
 * wrapper around QProgressDialog whose update() also pumps events, so the caller must keep calling
 * it for Cancel to be noticed.
 */
#include "main/dialog_service.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QStringList>

#include <algorithm>

namespace velmora {

namespace {

// Reads the filter two parts at a time and gives one Qt name filter for each pair, in the same
// order; the index arithmetic in runFileDialog() and filterIndexOf() relies on that order.
QStringList nameFilterList(const QString &filter)
{
    QStringList result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // The i + 1 test drops a description left without patterns at the end, and an empty filter
    // gives an empty list.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        const QString joined = patterns.join(QLatin1Char(' '));
        // A description that already names its patterns ("bitmap file(*.bmp)")
        // shows them once, in the brackets Qt reads.
        QString description = parts[i];
        // The patterns may be written in the description with spaces or with semicolons. "Pictures
        // (*.bmp;*.jpg)|*.bmp;*.jpg" matches the second form, is cut to "Pictures " and, once
        // trimmed, becomes "Pictures (*.bmp *.jpg)".
        for (const QString &written : {QStringLiteral("(") + joined + QLatin1Char(')'),
                                       QStringLiteral("(") + patterns.join(QLatin1Char(';')) + QLatin1Char(')')}) {
            if (description.endsWith(written)) {
                description.chop(written.size());
                break;
            }
        }
        result << description.trimmed() + QStringLiteral(" (") + joined + QLatin1Char(')');
    }
    return result;
}

std::optional<FileDialogAnswer> runFileDialog(QWidget *parent, const FileDialogRequest &request,
                                              QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent, request.title, request.directory);
    dialog.setAcceptMode(mode);
    // Opening accepts one file that exists; saving must also accept a name that does not exist
    // yet.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    const QStringList filters = nameFilterList(request.filter);
    dialog.setNameFilters(filters);
    // An index outside 1 .. size would read past the list, so it is passed over and the dialog
    // keeps its own first choice.
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
        dialog.selectNameFilter(filters[request.filterIndex - 1]);
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    if (mode == QFileDialog::AcceptSave && !request.confirmOverwrite)
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    FileDialogAnswer answer;
    answer.fileName = dialog.selectedFiles().constFirst();
    // Qt reports the filter as text, so its index is found by converting request.filter again and
    // looking that text up.
    answer.filterIndex = filterIndexOf(request.filter, dialog.selectedNameFilter());
    return answer;
}

class QtProgressDialog : public ProgressDialog {
public:
    QtProgressDialog(QWidget *parent, const QString &title, const QString &label)
        : m_dialog(label, QCoreApplication::translate("velmora::QtDialogService", "Cancel"), 0, kSteps, parent)
    {
        m_dialog.setWindowTitle(title);
        m_dialog.setWindowModality(Qt::WindowModal);
        m_dialog.setMinimumDuration(0);
        // By default QProgressDialog resets and hides itself on reaching its maximum. Both are
        // turned off so that it stays up until its owner destroys it.
        m_dialog.setAutoClose(false);
        m_dialog.setAutoReset(false);
        m_dialog.setValue(0);
        m_dialog.show();
        // Lets the dialog appear before the caller begins work that may block the event loop.
        QApplication::processEvents();
    }

    bool update(std::uint64_t done, std::uint64_t total) override
    {
        // The 64-bit counts are scaled to 0 .. kSteps because the dialog takes an int: done 3 of
        // total 8 gives 375. A done beyond total counts as total, and a total of 0 shows 0 instead
        // of dividing by it.
        const int value = total == 0 ? 0 : int(double(std::min(done, total)) / double(total) * kSteps);
        if (value != m_dialog.value())
            m_dialog.setValue(value);
        // Runs on each call, even when the value has not moved, so that a press of Cancel is seen
        // during slow stretches.
        QApplication::processEvents();
        return !m_dialog.wasCanceled();
    }

private:
    static constexpr int kSteps = 1000;
    QProgressDialog m_dialog;
};

} // namespace

QString qtNameFilters(const QString &filter) { return nameFilterList(filter).join(QStringLiteral(";;")); }

int filterIndexOf(const QString &filter, const QString &nameFilter)
{
    // Equal entries resolve to the first of them.
    const qsizetype i = nameFilterList(filter).indexOf(nameFilter);
    return i < 0 ? 1 : int(i) + 1;
}

std::optional<FileDialogAnswer> QtDialogService::openFile(QWidget *parent, const FileDialogRequest &request)
{
    return runFileDialog(parent, request, QFileDialog::AcceptOpen);
}

std::optional<FileDialogAnswer> QtDialogService::saveFile(QWidget *parent, const FileDialogRequest &request)
{
    return runFileDialog(parent, request, QFileDialog::AcceptSave);
}

// The texts come in the interface language: the window's own through tr(),
// the lower layers' errors through errorText().
void QtDialogService::error(QWidget *parent, const QString &text)
{
    QMessageBox::critical(parent, QApplication::applicationDisplayName(), text);
}

void QtDialogService::information(QWidget *parent, const QString &text)
{
    QMessageBox::information(parent, QApplication::applicationDisplayName(), text);
}

bool DialogService::question(QWidget *, const QString &) { return false; }

bool QtDialogService::question(QWidget *parent, const QString &text)
{
    return QMessageBox::question(parent, QApplication::applicationDisplayName(), text,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

SaveChoice DialogService::askToSave(QWidget *, const QString &) { return SaveChoice::DontSave; }

SaveChoice QtDialogService::askToSave(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), text,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.setObjectName(QStringLiteral("SaveProjectQuestion"));
    box.button(QMessageBox::Save)->setText(QCoreApplication::translate("velmora::QtDialogService", "Save"));
    box.button(QMessageBox::Discard)->setText(QCoreApplication::translate("velmora::QtDialogService", "Don't save"));
    box.button(QMessageBox::Cancel)->setText(QCoreApplication::translate("velmora::QtDialogService", "Cancel"));
    box.setDefaultButton(QMessageBox::Save);
    // Escape or closing the box counts as Cancel, so dismissing the question never discards work.
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save:
        return SaveChoice::Save;
    case QMessageBox::Discard:
        return SaveChoice::DontSave;
    default:
        return SaveChoice::Cancel;
    }
}

std::unique_ptr<ProgressDialog> QtDialogService::progress(QWidget *parent, const QString &title, const QString &label)
{
    return std::make_unique<QtProgressDialog>(parent, title, label);
}

} // namespace velmora
