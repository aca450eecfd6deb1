#include "database/atomic_file.h"

#include <cerrno>

namespace velmora {

AtomicFile::AtomicFile(const QString &fileName) : m_file(fileName) {}

AtomicFile::~AtomicFile() { cancel(); }

bool AtomicFile::fail(int savedErrno)
{
    if (!m_failed) {
        m_failed = true;
        QString text = m_file.errorString();
        // Where Qt has no text of its own (putting the new file in place by
        // a name the folder refuses, for one), the system's reason.
        if (savedErrno != 0 && (text.isEmpty() || text == QLatin1String("Unknown error")))
            text = qt_error_string(savedErrno);
        m_error = text;
    }
    cancel();
    return false;
}

bool AtomicFile::open()
{
    errno = 0;
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(errno);
    return true;
}

bool AtomicFile::write(const char *data, qint64 size)
{
    if (m_failed || m_done || !m_file.isOpen())
        return fail(0);
    // A short write is followed by one that fails and tells the reason.
    for (qint64 done = 0; done < size;) {
        errno = 0;
        const qint64 n = m_file.write(data + done, size - done);
        if (n <= 0)
            return fail(errno);
        done += n;
    }
    return true;
}

bool AtomicFile::commit()
{
    if (m_failed || m_done || !m_file.isOpen())
        return fail(0);
    errno = 0;
    // commit() syncs the temporary file to disk before it renames it.
    const bool committed = m_file.commit();
    const int reason = errno;
    m_done = true;
    if (!committed) {
        m_done = false;
        return fail(reason);
    }
    return true;
}

void AtomicFile::cancel()
{
    if (!m_done && m_file.isOpen()) {
        // cancelWriting() only marks the file; the commit that follows then
        // drops the temporary file and closes it, so its room is given back
        // at once rather than when this object goes.
        m_file.cancelWriting();
        (void)m_file.commit();
    }
    m_done = true;
}

bool writeFileAtomically(const QString &fileName, const QByteArray &bytes, QString *error)
{
    AtomicFile file(fileName);
    if (file.open() && file.write(bytes) && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

} // namespace velmora
