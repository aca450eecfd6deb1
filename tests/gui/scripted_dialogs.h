#pragma once
// A dialog service for tests: file dialogs and progress Cancel answered from
// a queue, every request and message recorded.
#include "main/dialog_service.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <memory>
#include <optional>

namespace velmora::test {

class ScriptedDialogs : public DialogService {
public:
    struct Log {
        QList<FileDialogRequest> openRequests;
        QList<FileDialogRequest> saveRequests;
        QStringList errors;
        QStringList informations;
        QStringList questions;
        QStringList saveQuestions; // askToSave: "Save the project?"
        int progressDialogs = 0;
        int progressUpdates = 0;
    };

    // Answers for the next file dialogs, in order; an empty queue cancels.
    std::deque<std::optional<FileDialogAnswer>> fileAnswers;
    // Answers for the next questions, in order; an empty queue answers Yes.
    std::deque<bool> questionAnswers;
    // Answers for the next "Save the project?" questions; an empty queue
    // answers Don't save.
    std::deque<SaveChoice> saveAnswers;
    // The progress dialog reports Cancel at this update (1 = the first); 0 never.
    int cancelAtUpdate = 0;

    // The log outlives the service, which the window owns.
    std::shared_ptr<Log> log = std::make_shared<Log>();

    void answer(const QString &fileName, int filterIndex = 1)
    {
        fileAnswers.push_back(FileDialogAnswer{fileName, filterIndex});
    }
    void cancel() { fileAnswers.push_back(std::nullopt); }

    std::optional<FileDialogAnswer> openFile(QWidget *, const FileDialogRequest &request) override
    {
        log->openRequests << request;
        return next();
    }
    std::optional<FileDialogAnswer> saveFile(QWidget *, const FileDialogRequest &request) override
    {
        log->saveRequests << request;
        return next();
    }
    void error(QWidget *, const QString &text) override { log->errors << text; }
    void information(QWidget *, const QString &text) override { log->informations << text; }
    bool question(QWidget *, const QString &text) override
    {
        log->questions << text;
        if (questionAnswers.empty())
            return true;
        const bool yes = questionAnswers.front();
        questionAnswers.pop_front();
        return yes;
    }

    SaveChoice askToSave(QWidget *, const QString &text) override
    {
        log->saveQuestions << text;
        if (saveAnswers.empty())
            return SaveChoice::DontSave;
        const SaveChoice choice = saveAnswers.front();
        saveAnswers.pop_front();
        return choice;
    }

    std::unique_ptr<ProgressDialog> progress(QWidget *, const QString &, const QString &) override
    {
        ++log->progressDialogs;
        return std::make_unique<Progress>(log, cancelAtUpdate);
    }

private:
    class Progress : public ProgressDialog {
    public:
        Progress(std::shared_ptr<Log> log, int cancelAt) : m_log(std::move(log)), m_cancelAt(cancelAt) {}
        bool update(std::uint64_t, std::uint64_t) override
        {
            ++m_log->progressUpdates;
            return m_cancelAt == 0 || m_log->progressUpdates < m_cancelAt;
        }

    private:
        std::shared_ptr<Log> m_log;
        int m_cancelAt;
    };

    std::optional<FileDialogAnswer> next()
    {
        std::optional<FileDialogAnswer> a;
        if (!fileAnswers.empty()) {
            a.swap(fileAnswers.front());
            fileAnswers.pop_front();
        }
        return a;
    }
};

// Installs a ScriptedDialogs in the window and returns it (owned by the window).
template <class Window> ScriptedDialogs *installScriptedDialogs(Window &window)
{
    auto dialogs = std::make_unique<ScriptedDialogs>();
    ScriptedDialogs *raw = dialogs.get();
    window.setDialogService(std::move(dialogs));
    return raw;
}

} // namespace velmora::test
