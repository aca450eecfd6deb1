/*
 * Writes each input to a file for readers that take a path and turns a broken rule into a printed
 * line and an abort. A target calls scratchFile, runs its reader inside expectReadErrorOnly and
 * hands the table to checkTable, which puts each cell it visits through checkUtf8. Failed checks
 * there end in finding, which does not return, so the code after a check may rely on what it
 * tested. The scratch path is shared state: the first scratchFile call sets it, later calls reuse
 * it and removeScratch deletes the file at a normal exit.
 */
#include "fuzz/fuzz_common.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <typeinfo>
#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace velmora::fuzz {

namespace {

// Empty until the first scratchFile call, which fixes the path for the whole process; a target
// therefore has to keep to one extension.
std::filesystem::path g_scratch;

// Scratch files of processes that crashed (an abort skips atexit) are
// removed by the next process that starts.
void removeStaleScratch(const std::filesystem::path &dir)
{
    // With an error code, a folder that cannot be opened gives the end iterator, so the loop is
    // skipped rather than throwing.
    std::error_code ec;
    for (const auto &entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("velmora-fuzz-", 0) != 0)
            continue;
        // The prefix is 13 characters long and strtol stops at the extension:
        // "velmora-fuzz-4711.csv" gives 4711. A name without digits gives 0, which must not reach
        // kill, where 0 means the caller's own process group.
        const long pid = std::strtol(name.c_str() + 13, nullptr, 10);
        // Signal 0 only asks whether the process exists. Just ESRCH proves it gone; EPERM means it
        // runs under another user, so its file stays.
        if (pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            std::filesystem::remove(entry.path(), ec);
    }
}

void removeScratch()
{
    if (!g_scratch.empty()) {
        // This runs as an atexit handler, where an escaping exception would terminate the process,
        // hence the overload that reports through an error code.
        std::error_code ignored;
        std::filesystem::remove(g_scratch, ignored);
    }
}

} // namespace

void finding(const char *format, ...)
{
    std::va_list args;
    va_start(args, format);
    std::fputs("==VELMORA FINDING== ", stderr);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    va_end(args);
    std::abort();
}

const std::filesystem::path &scratchFile(const char *extension, const std::uint8_t *data, std::size_t size)
{
    if (g_scratch.empty()) {
        std::error_code ec;
        std::filesystem::path dir = std::filesystem::is_directory("/dev/shm", ec)
                                        ? std::filesystem::path("/dev/shm")
                                        : std::filesystem::temp_directory_path();
        // A leftover file that bears this process's own id survives the sweep, since that id is
        // alive, and is truncated by the fopen below.
        removeStaleScratch(dir);
        g_scratch = dir / ("velmora-fuzz-" + std::to_string(::getpid()) + extension);
        std::atexit(removeScratch);
    }
    // Mode "wb" truncates, so a short input keeps no tail of a longer one before it.
    std::FILE *f = std::fopen(g_scratch.c_str(), "wb");
    if (!f)
        finding("cannot write the scratch file %s", g_scratch.c_str());
    // An empty input skips fwrite, so data may be null then, and leaves an empty file.
    if (size && std::fwrite(data, 1, size, f) != size)
        finding("cannot write the scratch file %s", g_scratch.c_str());
    std::fclose(f);
    // The same path comes back each time: a second call within one run replaces the bytes the
    // first one wrote.
    return g_scratch;
}

bool verbose()
{
    // The environment is looked up once, at the first call; a later change has no effect.
    static const bool on = std::getenv("VELMORA_FUZZ_VERBOSE") != nullptr;
    return on;
}

void expectReadErrorOnly(const char *reader, const std::function<void()> &read)
{
    try {
        read();
    } catch (const ReadError &e) {
        if (verbose())
            std::fprintf(stderr, "%s: ReadError: %s\n", reader, e.what());
        // A ReadError has to carry a text, so an empty message counts as a finding too.
        if (!*e.what())
            finding("%s threw ReadError without a message", reader);
    } catch (const ReadCancelled &) {
    } catch (const std::exception &e) {
        finding("%s threw %s instead of ReadError: %s", reader, typeid(e).name(), e.what());
    } catch (...) {
        finding("%s threw a non-standard exception", reader);
    }
}

// Decodes by the same rules as checkUtf8 but answers instead of aborting; a change to one has to
// be made in the other.
bool isUtf8(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t len;
        std::uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            // Stray continuation bytes (0x80 to 0xBF) and 0xF8 upwards end here. 0xF5 to 0xF7 pass
            // as four-byte leads and fail the range test below.
            return false;
        }
        if (i + len > s.size())
            return false;
        for (std::size_t k = 1; k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Indexed by sequence length, the least code point that needs that many bytes. C0 AF
        // decodes to 0x2F, below 0x80, and is refused as overlong.
        static const std::uint32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

void checkUtf8(std::string_view s, const char *what)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t len = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            // As finding does not return, len is at least 2 beyond this point; a len of 0 would
            // keep the loop at the same byte.
            finding("%s: invalid UTF-8 lead byte 0x%02x at byte %zu", what, c, i);
        }
        if (i + len > s.size())
            finding("%s: truncated UTF-8 sequence at byte %zu", what, i);
        for (std::size_t k = 1; k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80)
                finding("%s: invalid UTF-8 continuation at byte %zu", what, i + k);
            cp = (cp << 6) | (cc & 0x3F);
        }
        static const std::uint32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            finding("%s: invalid UTF-8 code point U+%X at byte %zu", what, cp, i);
        i += len;
    }
}

void checkTable(const LoadedTable &loaded, const char *reader, std::size_t inputSize)
{
    const TableStore &t = loaded.table;
    if (verbose())
        std::fprintf(stderr, "%s: a table of %zu x %zu (TableCols %zu, TableRows %zu)\n", reader, t.columnCount(),
                     t.rowCount(), loaded.TableCols, loaded.TableRows);
    // What the window does with every table it opens: the nine selectors
    // get one item per column.
    const SelectorItems items = selectorItems(t);
    if (items.columns.size() != t.columnCount() || items.fiveColumns.size() != t.columnCount() + 1)
        finding("%s: %zu selector items for %zu columns", reader, items.columns.size(), t.columnCount());
    // A grid may be declared far wider than its content; an input of n bytes
    // cannot fill more than about n columns (or the widest sheet, 16384).
    const std::size_t columns = std::min(t.columnCount(), std::max<std::size_t>(inputSize + 2, 1 << 15));
    for (std::size_t c = 0; c < columns; ++c) {
        // A column may store fewer cells than the grid has rows; just the stored ones are read
        // below.
        const std::size_t stored = t.storedCells(c);
        if (stored > t.rowCount())
            finding("%s: column %zu stores %zu cells in a grid of %zu rows", reader, c, stored, t.rowCount());
        for (std::size_t r = 0; r < stored; ++r) {
            const std::string_view cell = t.cell(c, r);
            checkUtf8(cell, reader);
        }
    }
}

ReadProgress checkedProgress()
{
    return [](std::uint64_t done, std::uint64_t total) {
        // Equal counts are fine, and done may fall between calls without being reported.
        if (done > total)
            finding("progress reports %llu done of %llu", (unsigned long long)done, (unsigned long long)total);
        return true;
    };
}

} // namespace velmora::fuzz
