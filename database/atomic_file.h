#pragma once
// A file written whole or not at all.  The bytes go to a temporary file
// beside it (QSaveFile), unbuffered, every write checked; only after the last
// byte has been written is the temporary file synced to disk and put in the
// file's place.  On any failure the old file, if there is one, stays byte
// for byte and nothing is left beside it.
//
// Unbuffered on purpose: a buffered QSaveFile does not notice when the last
// bytes it holds find no room as they are flushed at commit(), and puts a cut
// (even empty) file in place of the old one.  Written directly, a short write
// is seen at once, and the next write tells the system's reason.
#include <QByteArray>
#include <QSaveFile>
#include <QString>

#include <string_view>

namespace velmora {

class AtomicFile {
public:
    explicit AtomicFile(const QString &fileName);
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;
    // An uncommitted file is dropped; the old one stays.
    ~AtomicFile();

    // Starts the temporary file.  False, with errorString(), when it cannot.
    bool open();
    // Writes all of the bytes, or fails.  After a failure every further write
    // and commit() fails at once with the first reason.
    bool write(const char *data, qint64 size);
    bool write(std::string_view bytes) { return write(bytes.data(), qint64(bytes.size())); }
    bool write(const QByteArray &bytes) { return write(bytes.constData(), bytes.size()); }
    // Puts the written file in place.  False, with errorString(), when the
    // file could not be finished; the old file stays then.
    bool commit();
    // Drops what has been written and gives its room back; the old file
    // stays.  Every failure cancels by itself.
    void cancel();

    // The system's text for the first failure ("No space left on device"):
    // the file's own error text, or strerror of the call's errno where Qt has
    // none.
    QString errorString() const { return m_error; }
    QString fileName() const { return m_file.fileName(); }

private:
    bool fail(int savedErrno);

    QSaveFile m_file;
    QString m_error;
    bool m_failed = false;
    bool m_done = false;
};

// The whole of `bytes` written to fileName through AtomicFile.  False, with
// the system's text in *error (when given), on failure; the old file stays.
bool writeFileAtomically(const QString &fileName, const QByteArray &bytes, QString *error = nullptr);

} // namespace velmora
