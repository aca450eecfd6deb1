#pragma once
// What the .ksdb and .txt readers share: reading the file as text with one
// progress scale for reading and filling, and the messages' file prefix.
#include "database/data_base.h"
#include "database/read_messages.h"
#include "database/text_lines.h"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>

namespace velmora {

// When a .ksdb data base is read on several threads: a text of at least
// minimumBytes is split after its first cell into up to `threads` parts (0:
// as many as the machine runs at once, at most 8) of at least
// minimumPartBytes each.  A text with a line too long for a cell, or more
// columns or cells than a table may hold, is read on one thread; either way
// the table and any error are the same.
struct KsdbThreadedReading {
    std::size_t minimumBytes = std::size_t(8) << 20;
    std::size_t minimumPartBytes = std::size_t(1) << 20;
    unsigned threads = 0;
};
KsdbThreadedReading ksdbThreadedReading();
void setKsdbThreadedReading(const KsdbThreadedReading &reading);
// Into how many parts, each on a thread of its own, the last .ksdb data base
// read on the calling thread was split: 1 when it was read on one thread.
unsigned lastKsdbReadParts();

} // namespace velmora

namespace velmora::detail {

// The progress a text table reader reports: the file's bytes twice, once
// for reading them and once for filling the table.
class TextTableProgress {
public:
    TextTableProgress(const ReadProgress &progress) : m_progress(progress) {}

    // A line longer than a cell can hold is refused early unless the format
    // allows it (a CSV record holds many cells).
    std::string read(const std::filesystem::path &file, bool refuseLongLines = true)
    {
        std::string text = readTextFileUtf8(
            file,
            [this](std::uint64_t done, std::uint64_t total) {
                m_fileBytes = total;
                return !m_progress || m_progress(done, 2 * total);
            },
            true, refuseLongLines);
        // A table column holds at most 4 GB of text; Windows-1251 may triple
        // in size as UTF-8, so a file under the size limit can still exceed it.
        if (text.size() > std::numeric_limits<std::uint32_t>::max())
            throw ReadError(Message(msg::TextTooLargeForTable, file.filename().string()));
        m_textBytes = text.size();
        return text;
    }

    // A file mapped whole is read at once: its reading is done.
    void mapped(std::uint64_t fileBytes)
    {
        m_fileBytes = fileBytes;
        if (m_progress && !m_progress(fileBytes, 2 * fileBytes))
            throw ReadCancelled();
    }
    // The size of the text the table is filled from, when not read here.
    void textBytes(std::size_t bytes) { m_textBytes = bytes; }

    // Called with the text bytes consumed; reports every 64 KB or so.
    void filled(std::size_t position)
    {
        if (!m_progress || position < m_next)
            return;
        m_next = position + 64 * 1024;
        const std::uint64_t done =
            m_textBytes ? std::uint64_t(double(position) / double(m_textBytes) * double(m_fileBytes)) : 0;
        if (!m_progress(m_fileBytes + done, 2 * m_fileBytes))
            throw ReadCancelled();
    }

    void finished()
    {
        if (m_progress && !m_progress(2 * m_fileBytes, 2 * m_fileBytes))
            throw ReadCancelled();
    }

private:
    const ReadProgress &m_progress;
    std::uint64_t m_fileBytes = 0;
    std::size_t m_textBytes = 0;
    std::size_t m_next = 64 * 1024;
};

// The most columns and rows a text table may have; larger tables are
// refused rather than built.
inline constexpr std::size_t kMaxTableColumns = 65535;
inline constexpr std::size_t kMaxTableRows = 16777216;

inline std::string displayName(const std::filesystem::path &file) { return file.filename().string(); }

// Refuses a file that is plainly not text, rather than filling a table
// with its bytes.
inline ReadError tooManyAt(const std::filesystem::path &file, std::size_t lineIndex, bool columns)
{
    return ReadError(
        Message(msg::AtLine, displayName(file), lineIndex + 1,
                columns ? Message(msg::MoreColumnsThan, kMaxTableColumns) : Message(msg::MoreRowsThan, kMaxTableRows)));
}

// Refuses a line longer than one cell may be, quoting its start.
inline void requireCellLength(std::string_view line, const std::filesystem::path &file, std::size_t lineIndex)
{
    // Most lines are far too short to count their characters.
    if (line.size() > kMaxCellCharacters && exceedsCellLength(line))
        throw ReadError(
            Message(msg::AtLine, displayName(file), lineIndex + 1, Message(msg::LineTooLong, quotedStart(line))));
}

inline void requireText(const std::string &text, const std::filesystem::path &file)
{
    if (!looksLikeText(text))
        throw ReadError(Message(msg::NotATextFile, displayName(file)));
}

} // namespace velmora::detail
