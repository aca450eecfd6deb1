#pragma once
// File names as the system gives them.  On Linux a file name is bytes, which
// need not be UTF-8 ("caf\xE9.ksdb" written in Latin-1); Qt turns the bytes
// it cannot decode into U+FFFD, and the name is lost.  Command-line
// arguments are therefore decoded here without loss: UTF-8 as it is, and
// every byte of an ill-formed sequence as the lone surrogate U+DC80 + (byte -
// 0x80), which no decoded text holds; encoding turns them back into the same
// bytes.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <filesystem>

namespace velmora::batch {

QString decodeArgument(QByteArrayView bytes);
QByteArray encodeArgument(const QString &text);

// The file the name (decoded by decodeArgument) stands for, in the system's
// own bytes.
std::filesystem::path argumentPath(const QString &fileName);

// writeFileAtomically for a name that Qt may not be able to give to the
// system: such a file is written whole under a name Qt can give in the same
// folder, then renamed to its own name; on failure the old file stays and
// nothing is left beside it.
bool writeNamedFileAtomically(const QString &fileName, const QByteArray &bytes, QString *error = nullptr);

} // namespace velmora::batch
