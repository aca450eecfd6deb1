#pragma once
// Every modal dialog of VELMORA goes through this one interface: the file
// dialogs, the message boxes and the progress dialog of a long read.  The main
// window owns one; tests install a scripted one and answer it without a person.
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class QWidget;

namespace velmora {

// A file dialog as the window asks for it.  The filter is written as VELMORA
// keeps it, "description|patterns|description|patterns" (patterns separated
// by ';'), and filterIndex counts its pairs from 1.
struct FileDialogRequest {
    QString title;
    QString filter;
    int filterIndex = 1;
    bool confirmOverwrite = false; // save dialogs: ask before replacing a file
    QString defaultSuffix;         // appended by the dialog when the name has none
    QString directory;
};

struct FileDialogAnswer {
    QString fileName;    // with its directory
    int filterIndex = 1; // the filter the user chose, from 1
};

// The progress of a long operation.  update() shows done/total and lets the
// window process events; it returns false once the user has pressed Cancel.
class ProgressDialog {
public:
    virtual ~ProgressDialog() = default;
    virtual bool update(std::uint64_t done, std::uint64_t total) = 0;
};

// The answers to "Save the project?" when work would be lost.
enum class SaveChoice { Save, DontSave, Cancel };

class DialogService {
public:
    virtual ~DialogService() = default;

    // std::nullopt when the user cancels.
    virtual std::optional<FileDialogAnswer> openFile(QWidget *parent, const FileDialogRequest &request) = 0;
    virtual std::optional<FileDialogAnswer> saveFile(QWidget *parent, const FileDialogRequest &request) = 0;

    // A modal box with an OK button.
    virtual void error(QWidget *parent, const QString &text) = 0;
    virtual void information(QWidget *parent, const QString &text) = 0;
    // A modal Yes/No question; true for Yes.  A service that cannot ask
    // answers No, so nothing is replaced without a person's consent.
    virtual bool question(QWidget *parent, const QString &text);
    // A modal question with Save, Don't save and Cancel.  A service that
    // cannot ask answers Don't save, so that the window can still close.
    virtual SaveChoice askToSave(QWidget *parent, const QString &text);

    // A modal progress dialog with a Cancel button, shown until the returned
    // object is destroyed.
    virtual std::unique_ptr<ProgressDialog> progress(QWidget *parent, const QString &title, const QString &label) = 0;
};

// The Qt dialogs.
class QtDialogService : public DialogService {
public:
    std::optional<FileDialogAnswer> openFile(QWidget *parent, const FileDialogRequest &request) override;
    std::optional<FileDialogAnswer> saveFile(QWidget *parent, const FileDialogRequest &request) override;
    void error(QWidget *parent, const QString &text) override;
    void information(QWidget *parent, const QString &text) override;
    bool question(QWidget *parent, const QString &text) override;
    SaveChoice askToSave(QWidget *parent, const QString &text) override;
    std::unique_ptr<ProgressDialog> progress(QWidget *parent, const QString &title, const QString &label) override;
};

// "Excel files|*.xls;*.xlsx|TXT|*.txt" -> "Excel files (*.xls *.xlsx);;TXT (*.txt)";
// a description that already ends in its patterns keeps them once:
// "bitmap file(*.bmp)|*.bmp" -> "bitmap file (*.bmp)".
QString qtNameFilters(const QString &filter);
// The 1-based index of `nameFilter` among qtNameFilters(filter), 1 when absent.
int filterIndexOf(const QString &filter, const QString &nameFilter);

} // namespace velmora
