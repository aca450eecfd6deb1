#pragma once
// A small memory file system for the tests of a full disk: a tmpfs of a few
// pages mounted on a temporary directory for one scope.  Mounting needs the
// right to mount (root, or a user namespace that grants it); where it is not
// granted, ok() is false and the test skips.
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/mount.h>
#include <sys/statvfs.h>

namespace velmora::test {

class SmallTmpfs {
public:
    explicit SmallTmpfs(unsigned kilobytes)
    {
        if (!m_dir.isValid()) {
            m_reason = QStringLiteral("no temporary directory");
            return;
        }
        const std::string options = "size=" + std::to_string(kilobytes) + "k,mode=0700";
        if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    options.c_str()) != 0) {
            m_reason =
                QStringLiteral("cannot mount a tmpfs here: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        m_mounted = true;
    }
    ~SmallTmpfs()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    SmallTmpfs(const SmallTmpfs &) = delete;
    SmallTmpfs &operator=(const SmallTmpfs &) = delete;

    bool ok() const { return m_mounted; }
    QString reason() const { return m_reason; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    // Bytes a file may still take.
    qint64 freeBytes() const
    {
        struct statvfs s {};
        if (::statvfs(QFile::encodeName(m_dir.path()).constData(), &s) != 0)
            return -1;
        return qint64(s.f_bavail) * qint64(s.f_frsize);
    }
    qint64 blockSize() const
    {
        struct statvfs s {};
        if (::statvfs(QFile::encodeName(m_dir.path()).constData(), &s) != 0)
            return 4096;
        return qint64(s.f_frsize);
    }

    // Writes a filler file that leaves `leave` bytes free (rounded down to
    // whole blocks).  Returns whether the free space is now exactly that.
    bool fillLeaving(qint64 leave, const QString &name = QStringLiteral("filler"))
    {
        const qint64 block = blockSize();
        const qint64 take = freeBytes() - (leave / block) * block;
        if (take < 0)
            return false;
        QFile filler(filePath(name));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Append))
            return false;
        const QByteArray piece(int(block), 'f');
        for (qint64 done = 0; done < take; done += block)
            if (filler.write(piece) != block)
                return false;
        filler.close();
        return freeBytes() == (leave / block) * block;
    }

    // The names in the file system's root, hidden ones included.
    QStringList entries() const
    {
        return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_reason;
};

} // namespace velmora::test
