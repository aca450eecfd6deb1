#pragma once
// A large text file read where the system maps it, with no copy of its bytes
// made before a table's cells are: what the CSV and .ksdb readers share.
#include <cstddef>
#include <filesystem>
#include <string_view>

namespace velmora::detail {

// How many bytes from the start are ASCII characters other than NUL (the
// count may stop short of the first other byte by less than 64).
std::size_t plainAsciiPrefix(std::string_view bytes);

// Files shorter than this many bytes (1 MB unless set) are read in chunks:
// mapping a small file costs more than reading it.  Never below 1, as an
// empty file cannot be mapped.
std::size_t smallestMappedFile();
void setSmallestMappedFile(std::size_t bytes);

// The file mapped whole when it is a regular file of at least
// smallestMappedFile() bytes and at most kMaxTextFileBytes that the system maps; anything else (a small or
// empty file, a pipe or device, a folder, a file that cannot be opened or
// mapped) is left unmapped for the common text reading, which reports what
// is wrong with it as it always has.
class MappedText {
public:
    // With populate, every page is read in before the constructor returns;
    // without, a page is read when first looked at, so that a reader that
    // refuses a huge file by its first bytes never reads the rest.
    explicit MappedText(const std::filesystem::path &file, bool populate = true);
    ~MappedText();
    MappedText(const MappedText &) = delete;
    MappedText &operator=(const MappedText &) = delete;

    bool isMapped() const { return m_data != nullptr; }
    // Whether the file got shorter while it was mapped, so that what lay
    // past its new end could no longer be read: those bytes then read as
    // zeros instead of ending the program, and the reader must refuse what
    // it read (throwIfShortened).
    bool shortened() const;
    // Throws the read error of a file that got shorter while it was read.
    void throwIfShortened(const std::filesystem::path &file) const;
    std::size_t fileBytes() const { return m_size; }
    // The file's bytes as they stand (empty when not mapped).
    std::string_view bytes() const { return {m_data, m_size}; }
    // The text when it is UTF-8 as it stands (its byte-order mark left out),
    // else nothing; noNul tells when it is known to hold no NUL character.
    bool utf8(std::string_view &text, bool &noNul) const;

private:
    const char *m_data = nullptr;
    std::size_t m_size = 0;
    int m_guard = -1; // its place among the mappings the bus-error handler knows
    int m_fd = -1;
};

} // namespace velmora::detail
