/*
 * Carries file names that need not be valid UTF-8 through QString and back to the same bytes.
 * decodeArgument() turns each byte outside a well-formed sequence into a lone low surrogate, and
 * encodeArgument() turns that back into the byte. argumentPath() and writeNamedFileAtomically()
 * use the recovered bytes to reach the file. Both conversions depend on the same escape range and
 * have to change together.
 */
#include "batch/file_names.h"

#include "database/atomic_file.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace velmora::batch {

namespace {

// Length of the well-formed UTF-8 sequence at s[i], 0 when there is none.
qsizetype sequenceLength(QByteArrayView s, qsizetype i)
{
    // The cast matters where char is signed: bytes from 0x80 up would otherwise compare as
    // negative.
    const auto b = [&](qsizetype k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    const qsizetype left = s.size() - i;
    const auto cont = [&](qsizetype k) { return k < s.size() && (b(k) & 0xC0) == 0x80; };
    if (c < 0x80)
        return 1;
    // Starts at 0xC2 because 0xC0 and 0xC1 could only begin overlong forms.
    if (c >= 0xC2 && c <= 0xDF)
        return cont(i + 1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (left < 3 || !cont(i + 1) || !cont(i + 2))
            return 0;
        if ((c == 0xE0 && b(i + 1) < 0xA0) || (c == 0xED && b(i + 1) >= 0xA0))
            return 0; // overlong, or a surrogate
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (left < 4 || !cont(i + 1) || !cont(i + 2) || !cont(i + 3))
            return 0;
        if ((c == 0xF0 && b(i + 1) < 0x90) || (c == 0xF4 && b(i + 1) >= 0x90))
            return 0; // overlong, or beyond U+10FFFF
        return 4;
    }
    return 0;
}

constexpr char16_t kEscapeBase = 0xDC00; // a byte b >= 0x80 becomes U+DC00 + b

} // namespace

QString decodeArgument(QByteArrayView bytes)
{
    QString out;
    out.reserve(bytes.size());
    qsizetype i = 0;
    while (i < bytes.size()) {
        const qsizetype len = sequenceLength(bytes, i);
        if (len == 0) {
            out.append(QChar(char16_t(kEscapeBase + static_cast<unsigned char>(bytes[i]))));
            ++i;
        } else {
            out.append(QString::fromUtf8(bytes.sliced(i, len)));
            i += len;
        }
    }
    return out;
}

QByteArray encodeArgument(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const char16_t u = text[i].unicode();
        // Byte 0xFF was stored as U+DCFF and comes back as 0xFF. A low surrogate right after a
        // high one is part of a real character and is not unescaped.
        if (u >= kEscapeBase + 0x80 && u <= kEscapeBase + 0xFF &&
            (i == 0 || !QChar::isHighSurrogate(text[i - 1].unicode()))) {
            out.append(char(u - kEscapeBase));
            ++i;
            continue;
        }
        qsizetype n = 1;
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()))
            n = 2;
        out.append(text.mid(i, n).toUtf8());
        i += n;
    }
    return out;
}

std::filesystem::path argumentPath(const QString &fileName)
{
    return std::filesystem::path(encodeArgument(fileName).toStdString());
}

bool writeNamedFileAtomically(const QString &fileName, const QByteArray &bytes, QString *error)
{
    const QByteArray raw = encodeArgument(fileName);
    // When Qt encodes the name to the same bytes, the ordinary writer is enough.
    if (QFile::encodeName(fileName) == raw)
        return writeFileAtomically(fileName, bytes, error);
    // The folder is reached through a descriptor (its own name may not be
    // UTF-8 either), the file written there under a plain name and renamed.
    const auto fail = [&](int code) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(code));
        return false;
    };
    const qsizetype slash = raw.lastIndexOf('/');
    // "a.csv" gives ".", "/a.csv" gives "/" and "out/a.csv" gives "out".
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : raw.left(slash);
    const QByteArray leaf = raw.mid(slash + 1);
    if (leaf.isEmpty())
        return fail(EISDIR);
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return fail(errno);
    static std::atomic<unsigned> serial{0};
    // Process id and counter keep concurrent writers from sharing a temporary name.
    const QByteArray temporary =
        ".velmora-" + QByteArray::number(qint64(::getpid())) + "-" + QByteArray::number(serial++) + ".part";
    // This path is plain ASCII, so Qt can open it whatever the folder is called.
    const QString through = QStringLiteral("/proc/self/fd/%1/").arg(dir) + QString::fromLatin1(temporary);
    bool ok = writeFileAtomically(through, bytes, error);
    if (ok && ::renameat(dir, temporary.constData(), dir, leaf.constData()) != 0) {
        // Saved first, because unlinkat() may overwrite errno.
        const int code = errno;
        ::unlinkat(dir, temporary.constData(), 0);
        ok = fail(code);
    }
    ::close(dir);
    return ok;
}

} // namespace velmora::batch
