/*
 * Reads one ZIP entry as a stream and, separately, runs a reader function ahead of its consumer on
 * a thread of its own. An unencrypted deflate entry is fetched from libzip still packed and
 * unpacked here with ISA-L, while other entries come from libzip already decoded. Reads return a
 * byte count, 0 at the end or -1 on failure, and the first failure sticks. The read-ahead half
 * passes filled buffers through a bounded queue guarded by one mutex, with one condition variable
 * for room and one for ready pieces, and takes used buffers back.
 */
#include "database/zip_inflate.h"

#include "database/xlsx_zip_library.h"

#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace velmora {

namespace {

// Packed bytes are taken from libzip in pieces of this size (or the whole
// entry when it is smaller).
constexpr std::size_t kPackedChunk = std::size_t(1) << 20;

} // namespace

// state.next_in points into packed, so packed must keep its storage and contents until avail_in
// reaches 0.
struct ZipEntryReader::Inflater {
    inflate_state state;
    std::vector<unsigned char> packed;
    std::uint32_t expectedCrc = 0;
    bool packedEnded = false;
};

ZipEntryReader::ZipEntryReader() = default;

ZipEntryReader::~ZipEntryReader()
{
    if (m_file)
        xlsxzip::zip_fclose(m_file);
}

bool ZipEntryReader::open(zip_t *zip, zip_uint64_t index, const zip_stat_t &st)
{
    m_zip = zip;
    // st.valid says which fields libzip filled in. If one of these is missing, its value means
    // nothing and libzip does the decoding.
    constexpr zip_uint64_t kNeeded =
        ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
    const bool here =
        (st.valid & kNeeded) == kNeeded && st.comp_method == ZIP_CM_DEFLATE && st.encryption_method == ZIP_EM_NONE;
    m_file = xlsxzip::zip_fopen_index(zip, index, here ? ZIP_FL_COMPRESSED : 0);
    if (!m_file) {
        m_fault = ZipReadFault::Archive;
        return false;
    }
    if (here) {
        m_inflater = std::make_unique<Inflater>();
        isal_inflate_init(&m_inflater->state);
        m_inflater->state.crc_flag = ISAL_GZIP_NO_HDR; // the CRC-32 of what comes out, as ZIP keeps it
        // A 300-byte entry gets a 300-byte buffer and a 5 MiB one gets 1 MiB. The lower bound of 1
        // keeps zip_fread from being asked for 0 bytes, whose result of 0 would look like the end.
        m_inflater->packed.resize(std::size_t(std::clamp<zip_uint64_t>(st.comp_size, 1, kPackedChunk)));
        m_inflater->expectedCrc = st.crc;
    }
    return true;
}

zip_error_t *ZipEntryReader::zipError() const
{
    // When the entry failed to open there is no file to ask, and the error lies with the archive.
    return m_file ? xlsxzip::zip_file_get_error(m_file) : xlsxzip::zip_get_error(m_zip);
}

std::int64_t ZipEntryReader::fail(ZipReadFault fault)
{
    m_fault = fault;
    return -1;
}

std::int64_t ZipEntryReader::read(void *buf, std::size_t size)
{
    if (m_fault != ZipReadFault::None)
        return -1;
    if (m_finished || size == 0)
        return 0;
    if (!m_inflater) {
        const zip_int64_t n = xlsxzip::zip_fread(m_file, buf, size);
        return n < 0 ? fail(ZipReadFault::Archive) : std::int64_t(n);
    }
    return inflate(static_cast<unsigned char *>(buf), size);
}

// Overwrites packed from its start, so it may be called only once avail_in is 0. A read of 0 bytes
// sets packedEnded, which stops further requests.
bool ZipEntryReader::refill()
{
    Inflater &z = *m_inflater;
    const zip_int64_t n = xlsxzip::zip_fread(m_file, z.packed.data(), z.packed.size());
    if (n < 0)
        return false;
    z.packedEnded = n == 0;
    z.state.next_in = z.packed.data();
    z.state.avail_in = std::uint32_t(n);
    return true;
}

std::int64_t ZipEntryReader::inflate(unsigned char *out, std::size_t size)
{
    Inflater &z = *m_inflater;
    inflate_state &s = z.state;
    // avail_out has 32 bits, so a larger request is cut to 4294967295 bytes and the caller reads
    // the rest with another call.
    const std::uint32_t room = std::uint32_t(std::min<std::size_t>(size, std::numeric_limits<std::uint32_t>::max()));
    s.next_out = out;
    s.avail_out = room;
    while (s.avail_out > 0 && s.block_state != ISAL_BLOCK_FINISH) {
        if (s.avail_in == 0 && !z.packedEnded && !refill())
            return fail(ZipReadFault::Archive);
        const std::uint32_t before = s.avail_out;
        const int status = isal_inflate(&s);
        if (status < 0)
            return fail(ZipReadFault::Data);
        // Packed bytes that end before the stream does end the entry there;
        // its CRC-32 then tells it is short.
        if (s.avail_out == before && s.avail_in == 0 && z.packedEnded)
            break;
    }
    // Bytes are handed out before the CRC is judged, so only a caller that reads on to 0 has the
    // entry checked. A 100-byte entry read with a 64-byte buffer gives 64, then 36, and the third
    // call compares the CRC.
    const std::uint32_t produced = room - s.avail_out;
    if (produced > 0)
        return std::int64_t(produced);
    // The end: checked as libzip checks an entry it inflates itself.
    if (s.crc != z.expectedCrc)
        return fail(ZipReadFault::Crc);
    m_finished = true;
    return 0;
}

// Zeros are raised to 1: an empty piece would read as the end, and a depth of 0 would never let
// the thread start reading. The thread starts during initialisation, so what run() uses must be
// declared before m_thread.
ReadAhead::ReadAhead(Read read, std::size_t pieceBytes, std::size_t depth, std::size_t headroom)
    : m_read(std::move(read)), m_pieceBytes(std::max<std::size_t>(pieceBytes, 1)),
      m_depth(std::max<std::size_t>(depth, 1)), m_headroom(headroom), m_thread([this] { run(); })
{
}

// m_stop is set under the mutex so that run() cannot miss it between its test and its sleep. The
// join waits for a read in progress, so whatever m_read uses must still be alive.
ReadAhead::~ReadAhead()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_room.notify_all();
    m_thread.join();
}

void ReadAhead::run()
{
    for (;;) {
        Piece piece;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // Only this thread adds pieces, so the queue never exceeds m_depth: with a depth of 2
            // and one queued, it reads one more and then waits.
            m_room.wait(lock, [this] { return m_stop || m_pieces.size() < m_depth; });
            if (m_stop)
                return;
            if (!m_spare.empty()) {
                piece.bytes = std::move(m_spare.back());
                m_spare.pop_back();
            }
        }
        if (!piece.bytes)
            piece.bytes = std::make_unique_for_overwrite<char[]>(m_headroom + m_pieceBytes);
        std::exception_ptr error;
        try {
            // Runs without the lock, so the consumer can take and recycle meanwhile. The first
            // m_headroom bytes are left unwritten for whoever takes the piece.
            piece.size = m_read(piece.bytes.get() + m_headroom, m_pieceBytes);
        } catch (...) {
            error = std::current_exception();
        }
        const bool last = error || piece.size == 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (error)
                m_error = error;
            else if (piece.size == 0)
                m_ended = true;
            else
                m_pieces.push_back(std::move(piece));
        }
        m_ready.notify_one();
        if (last)
            return;
    }
}

ReadAhead::Piece ReadAhead::take()
{
    Piece piece;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_ready.wait(lock, [this] { return !m_pieces.empty() || m_ended || m_error; });
        // Queued pieces go out before the end or an error is reported, so data read before a
        // failure still arrives. The error is then rethrown on the consumer's thread, again on
        // each later call.
        if (m_pieces.empty()) {
            if (m_error)
                std::rethrow_exception(m_error);
            return piece;
        }
        piece = std::move(m_pieces.front());
        m_pieces.pop_front();
    }
    m_room.notify_one();
    return piece;
}

// run() reuses these buffers without checking their length, so bytes must be a buffer that take()
// of this same object gave out.
void ReadAhead::recycle(std::unique_ptr<char[]> bytes)
{
    if (!bytes)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_spare.push_back(std::move(bytes));
}

std::size_t ReadAhead::next(std::string &out)
{
    Piece piece = take();
    if (piece.size == 0)
        return 0;
    out.append(piece.bytes.get() + m_headroom, piece.size);
    recycle(std::move(piece.bytes));
    return piece.size;
}

} // namespace velmora
