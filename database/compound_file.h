#pragma once
// OLE2 compound files (the container of .xls workbooks and of encrypted
// .xlsx packages), held in memory and read with every sector, chain and
// directory entry checked against the file: a chain is cut off as damaged
// once it has taken more steps than the file has sectors, so a looping chain
// costs no more than the file's size.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace velmora {

class CompoundFile {
public:
    explicit CompoundFile(std::string bytes) : m_bytes(std::move(bytes)) {}

    // Whether the header, the sector tables and the directory hold together:
    // every chain within the file and free of loops, every entry's name
    // within its 64 bytes.
    bool structureIsSound();
    // The first of `names` (compared without case) that the directory holds
    // as a stream, into out.  The names are tried in their order, whatever
    // the order of the directory.
    enum class Lookup { Found, Missing, Damaged }; // Damaged: the stream's sectors cannot be read
    Lookup stream(std::initializer_list<const char *> names, std::string &out);
    // Whether the directory holds a stream of this name.
    bool hasStream(const char *name);

private:
    struct Entry {
        std::string name; // Latin-1 part of the name; other characters as '?'
        unsigned type = 0;
        std::uint32_t start = 0;
        std::uint64_t size = 0;
    };
    bool readHeader();
    bool readDirectory(std::vector<Entry> &entries);
    const unsigned char *sector(std::uint32_t index) const;
    bool chain(std::uint32_t start, std::uint64_t size, std::string &out) const;
    bool miniChain(const std::vector<std::uint32_t> &mfat, const std::string &mini, std::uint32_t start,
                   std::uint64_t size, std::string &out) const;

    std::string m_bytes;
    bool m_headerRead = false, m_headerSound = false;
    unsigned m_major = 3;
    unsigned m_sectorSize = 512;
    std::uint64_t m_sectors = 0; // sectors the file holds: every chain's bound
    std::uint32_t m_firstDir = 0xFFFFFFFE, m_firstMiniFat = 0xFFFFFFFE, m_miniCutoff = 4096;
    std::vector<std::uint32_t> m_fat;
};

} // namespace velmora
