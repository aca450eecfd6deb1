#pragma once
// One entry of a ZIP archive read as it inflates, in pieces of the caller's
// size.  libzip finds the entry (central directory, local header, bounds of
// its packed bytes); a deflated entry without encryption is then inflated
// here from its packed bytes with ISA-L's inflater, which is several times
// faster than zlib's, and its CRC-32 is checked at its end just as libzip
// checks it (libzip holds the size against the directory's no more than
// that: an entry shorter than declared passes; the reader's own bounds see
// to one longer).  Any other entry (stored, encrypted, another method)
// is read through libzip's own zip_fread.
#include <zip.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velmora {

// Why reading an entry stopped before its end.
enum class ZipReadFault : std::uint8_t {
    None,
    Archive, // libzip failed: zipError() says why
    Data,    // the packed bytes are no valid deflate stream
    Crc,     // what the entry inflated to does not match its CRC-32
};

class ZipEntryReader {
public:
    ZipEntryReader();
    ~ZipEntryReader();
    ZipEntryReader(const ZipEntryReader &) = delete;
    ZipEntryReader &operator=(const ZipEntryReader &) = delete;

    // Opens entry index of zip, whose zip_stat_index() is st.  False when
    // libzip cannot open it (fault() is Archive and zipError() says why).
    bool open(zip_t *zip, zip_uint64_t index, const zip_stat_t &st);

    // Inflates up to size bytes into buf: the count, 0 at the entry's end
    // (once its CRC-32 is found right), -1 on a fault.
    std::int64_t read(void *buf, std::size_t size);

    ZipReadFault fault() const { return m_fault; }
    // libzip's error of an Archive fault (of the archive or of the entry).
    zip_error_t *zipError() const;
    // Whether the entry is inflated here rather than by libzip.
    bool inflatesHere() const { return m_inflater != nullptr; }

private:
    struct Inflater;
    std::int64_t fail(ZipReadFault fault);
    std::int64_t inflate(unsigned char *out, std::size_t size);
    bool refill();

    zip_t *m_zip = nullptr;
    zip_file_t *m_file = nullptr;
    std::unique_ptr<Inflater> m_inflater;
    ZipReadFault m_fault = ZipReadFault::None;
    bool m_finished = false;
};

// Reads a source ahead on a thread of its own, in pieces of a fixed size,
// keeping at most `depth` pieces waiting, so that reading (inflating) goes
// on while the caller works on what came before.
class ReadAhead {
public:
    // Reads up to size bytes into buf: the count, 0 at the end; may throw.
    using Read = std::function<std::size_t(char *buf, std::size_t size)>;

    // headroom: bytes kept free before each piece's bytes, for take().
    ReadAhead(Read read, std::size_t pieceBytes, std::size_t depth, std::size_t headroom = 0);
    // Stops the reading thread (at its next piece) and waits for it.
    ~ReadAhead();
    ReadAhead(const ReadAhead &) = delete;
    ReadAhead &operator=(const ReadAhead &) = delete;

    // Appends the next piece to out: its size, 0 at the end.  What the
    // source threw is thrown here, after the pieces read before it.
    std::size_t next(std::string &out);

    // The next piece itself, without a copy: its size bytes start headroom()
    // bytes into buffer, the room before them free to write into; size 0 at
    // the end.  What the source threw is thrown here, as by next().
    struct Piece {
        std::unique_ptr<char[]> bytes;
        std::size_t size = 0;
    };
    Piece take();
    std::size_t headroom() const { return m_headroom; }
    // Hands a buffer of take() back to be read into again; from any thread.
    void recycle(std::unique_ptr<char[]> bytes);

private:
    void run();

    Read m_read;
    std::size_t m_pieceBytes, m_depth, m_headroom;
    std::mutex m_mutex;
    std::condition_variable m_ready, m_room;
    std::deque<Piece> m_pieces;
    std::vector<std::unique_ptr<char[]>> m_spare; // buffers handed back, used again
    std::exception_ptr m_error;
    bool m_ended = false, m_stop = false;
    std::thread m_thread;
};

} // namespace velmora
