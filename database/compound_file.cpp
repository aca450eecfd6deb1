/*
 * Finds a stream by name in a compound file held in memory and joins its scattered sectors into
 * one string. Each public call goes through readDirectory, which needs readHeader to have set the
 * sector size and the FAT, then follows the directory's own chain. From there stream() picks one
 * of two routes by size: chain() over m_fat, or miniChain() over a small table built for that
 * call. Damage comes back as a result, not as an exception.
 */
#include "database/compound_file.h"
#include "database/biff_records.h"

#include <algorithm>
#include <cstring>

namespace velmora {

namespace {
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
using biff::le16;
using biff::le32;

// The lengths are compared first, so that std::equal cannot read past the end of b.
bool sameName(const std::string &a, const char *b)
{
    return a.size() == std::strlen(b) &&
           std::equal(a.begin(), a.end(), b, [](char x, char y) { return (x | 0x20) == (y | 0x20); });
}
} // namespace

bool CompoundFile::structureIsSound()
{
    std::vector<Entry> entries;
    if (!readDirectory(entries) || entries.empty())
        return false;
    return true;
}

// A damaged file gives false here too, just like a missing name.
bool CompoundFile::hasStream(const char *name)
{
    std::vector<Entry> entries;
    if (!readDirectory(entries))
        return false;
    return std::any_of(entries.begin(), entries.end(),
                       [&](const Entry &e) { return e.type == 2 && sameName(e.name, name); });
}

CompoundFile::Lookup CompoundFile::stream(std::initializer_list<const char *> names, std::string &out)
{
    std::vector<Entry> entries;
    if (!readDirectory(entries))
        return Lookup::Damaged;
    // Without a type 5 entry these values give an empty mini stream, so a small stream that is not
    // empty then counts as damaged.
    std::uint32_t miniStart = kEndOfChain;
    std::uint64_t miniSize = 0;
    for (const Entry &e : entries)
        if (e.type == 5) {
            miniStart = e.start;
            miniSize = e.size;
            break;
        }
    auto found = [](bool ok) { return ok ? Lookup::Found : Lookup::Damaged; };
    for (const char *wanted : names) {
        for (const Entry &e : entries) {
            if (e.type != 2 || !sameName(e.name, wanted))
                continue;
            // The size alone tells where a stream lies: with a cutoff of 4096, one of 4096 bytes
            // is in ordinary sectors and one of 4095 in the mini stream.
            if (e.size >= m_miniCutoff)
                return found(chain(e.start, e.size, out));
            std::string mini, miniFat;
            // The mini stream is itself an ordinary chain. The mini FAT is taken whole because no
            // size is passed for it.
            if (!chain(miniStart, miniSize, mini) || !chain(m_firstMiniFat, std::uint64_t(-1), miniFat))
                return Lookup::Damaged;
            std::vector<std::uint32_t> mfat(miniFat.size() / 4);
            for (std::size_t i = 0; i < mfat.size(); ++i)
                mfat[i] = le32(reinterpret_cast<const unsigned char *>(miniFat.data()) + 4 * i);
            return found(miniChain(mfat, mini, e.start, e.size, out));
        }
    }
    return Lookup::Missing;
}

bool CompoundFile::readDirectory(std::vector<Entry> &entries)
{
    entries.clear();
    if (!readHeader())
        return false;
    std::string dir;
    if (!chain(m_firstDir, std::uint64_t(-1), dir) || dir.empty())
        return false;
    for (std::size_t off = 0; off + 128 <= dir.size(); off += 128) {
        const auto *e = reinterpret_cast<const unsigned char *>(dir.data() + off);
        const unsigned nameBytes = le16(e + 64);
        if (nameBytes > 64 || nameBytes % 2)
            return false;
        Entry entry;
        entry.type = e[66];
        entry.start = le32(e + 116);
        entry.size = le32(e + 120);
        if (m_major == 4)
            entry.size |= std::uint64_t(le32(e + 124)) << 32;
        // Zero units are dropped, so a terminator counted in nameBytes stays out of the name: 10
        // bytes for "Book" give 4 characters.
        for (unsigned i = 0; i + 1 < nameBytes; i += 2)
            if (e[i] || e[i + 1])
                entry.name.push_back(e[i + 1] ? '?' : char(e[i]));
        entries.push_back(std::move(entry));
    }
    return true;
}

bool CompoundFile::readHeader()
{
    if (m_headerRead)
        return m_headerSound;
    // Set before the checks, so a header that failed once keeps failing without being parsed
    // again.
    m_headerRead = true;
    if (m_bytes.size() < 512)
        return false;
    const auto *h = reinterpret_cast<const unsigned char *>(m_bytes.data());
    m_major = le16(h + 26);
    const unsigned shift = le16(h + 30);
    if (shift != 9 && shift != 12)
        return false;
    m_sectorSize = 1u << shift;
    m_firstDir = le32(h + 48);
    m_miniCutoff = le32(h + 56);
    m_firstMiniFat = le32(h + 60);
    m_sectors = (m_bytes.size() + m_sectorSize - 1) / m_sectorSize;
    // The FAT's own sectors: 109 in the header, the rest in the DIFAT chain.
    std::vector<std::uint32_t> fatSectors;
    for (unsigned i = 0; i < 109; ++i) {
        const std::uint32_t s = le32(h + 76 + 4 * i);
        if (s < 0xFFFFFFFA)
            fatSectors.push_back(s);
    }
    std::uint32_t difat = le32(h + 68);
    // The last four bytes of each DIFAT sector name the next one, leaving 127 entries in 512
    // bytes. The step limit ends a chain that loops.
    for (std::uint64_t steps = 0; difat < 0xFFFFFFFA; ++steps) {
        if (steps > m_sectors || fatSectors.size() > m_sectors)
            return false;
        const unsigned char *d = sector(difat);
        if (!d)
            return false;
        for (unsigned i = 0; i + 1 < m_sectorSize / 4; ++i) {
            const std::uint32_t s = le32(d + 4 * i);
            if (s < 0xFFFFFFFA)
                fatSectors.push_back(s);
        }
        difat = le32(d + m_sectorSize - 4);
    }
    // Checked before the reserve below, so a false sector list cannot ask for memory out of
    // proportion to the file.
    if (fatSectors.size() > m_sectors)
        return false;
    m_fat.clear();
    m_fat.reserve(fatSectors.size() * (m_sectorSize / 4));
    // The order matters: with 512-byte sectors each FAT sector holds 128 links, so the link of
    // sector 130 is entry 2 of the second.
    for (std::uint32_t s : fatSectors) {
        const unsigned char *f = sector(s);
        if (!f)
            return false;
        for (unsigned i = 0; i < m_sectorSize / 4; ++i)
            m_fat.push_back(le32(f + 4 * i));
    }
    m_headerSound = true;
    return true;
}

const unsigned char *CompoundFile::sector(std::uint32_t index) const
{
    // The header takes the first block, so sector 0 starts at byte 512 when sectors have 512
    // bytes. The 64-bit sum keeps a large index from wrapping.
    const std::uint64_t off = (std::uint64_t(index) + 1) * m_sectorSize;
    if (off + m_sectorSize > m_bytes.size())
        return nullptr;
    return reinterpret_cast<const unsigned char *>(m_bytes.data()) + off;
}

// The sectors of a chain, cut to size; size -1 takes the whole chain.  No
// chain of a sound file visits more sectors than the file has.
bool CompoundFile::chain(std::uint32_t start, std::uint64_t size, std::string &out) const
{
    out.clear();
    if (size != std::uint64_t(-1) && size > m_bytes.size())
        return false;
    std::uint32_t s = start;
    for (std::uint64_t steps = 0; s != kEndOfChain; ++steps) {
        if (steps >= m_sectors || s >= m_fat.size())
            return false;
        const unsigned char *data = sector(s);
        if (!data)
            return false;
        out.append(reinterpret_cast<const char *>(data), m_sectorSize);
        // A 5000-byte stream stops after ten 512-byte sectors and is cut from 5120 below; the link
        // after the tenth is not looked at.
        if (size != std::uint64_t(-1) && out.size() >= size)
            break;
        s = m_fat[s];
    }
    if (size != std::uint64_t(-1)) {
        if (out.size() < size)
            return false;
        out.resize(size);
    }
    return true;
}

bool CompoundFile::miniChain(const std::vector<std::uint32_t> &mfat, const std::string &mini, std::uint32_t start,
                             std::uint64_t size, std::string &out) const
{
    out.clear();
    if (size > mini.size())
        return false;
    const std::uint64_t miniSectors = mini.size() / 64;
    std::uint32_t s = start;
    // The size ends this loop, not an end mark, so an empty stream reads nothing whatever its
    // start. Mini sectors have no header before them: number 3 starts at byte 192.
    for (std::uint64_t steps = 0; out.size() < size; ++steps) {
        if (steps >= miniSectors || s >= mfat.size() || (std::uint64_t(s) + 1) * 64 > mini.size())
            return false;
        out.append(mini, std::size_t(s) * 64, 64);
        s = mfat[s];
    }
    out.resize(size);
    return true;
}

} // namespace velmora
