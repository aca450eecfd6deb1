// The floor of reading a workbook's sheet: zlib alone inflating the sheet's
// entries, on one thread, with nothing done with the bytes but their CRC-32
// (which every ZIP reader checks).  The packed bytes are taken raw through
// libzip (ZIP_FL_COMPRESSED) in pieces of 1 MiB and inflated into 1 MiB.
//
//   zlib_floor FILE.xlsx [--no-crc] [ENTRY...]
//
// ENTRY defaults to xl/worksheets/sheet1.xml.  Prints the bytes inflated and
// the seconds the inflating took in this process; bench/run_database_excel.sh
// times the whole process as it times velmora-batch.
#include <zip.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool inflateEntry(zip_t *zip, const char *name, bool crc, unsigned long long &total)
{
    const zip_int64_t index = zip_name_locate(zip, name, 0);
    zip_stat_t st;
    if (index < 0 || zip_stat_index(zip, zip_uint64_t(index), 0, &st) != 0) {
        std::fprintf(stderr, "no entry %s\n", name);
        return false;
    }
    if (st.comp_method != ZIP_CM_DEFLATE) {
        std::fprintf(stderr, "%s is not deflated\n", name);
        return false;
    }
    zip_file_t *file = zip_fopen_index(zip, zip_uint64_t(index), ZIP_FL_COMPRESSED);
    if (!file) {
        std::fprintf(stderr, "cannot open %s: %s\n", name, zip_strerror(zip));
        return false;
    }
    std::vector<unsigned char> in(1u << 20), out(1u << 20);
    z_stream z;
    std::memset(&z, 0, sizeof z);
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) {
        zip_fclose(file);
        return false;
    }
    uLong sum = crc32(0, nullptr, 0);
    int status = Z_OK;
    unsigned long long bytes = 0;
    while (status != Z_STREAM_END) {
        if (z.avail_in == 0) {
            const zip_int64_t n = zip_fread(file, in.data(), in.size());
            if (n <= 0)
                break;
            z.next_in = in.data();
            z.avail_in = uInt(n);
        }
        z.next_out = out.data();
        z.avail_out = uInt(out.size());
        status = inflate(&z, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END)
            break;
        const std::size_t n = out.size() - z.avail_out;
        bytes += n;
        if (crc)
            sum = crc32(sum, out.data(), uInt(n));
    }
    inflateEnd(&z);
    zip_fclose(file);
    if (status != Z_STREAM_END || bytes != st.size || (crc && sum != st.crc)) {
        std::fprintf(stderr, "%s did not inflate to its size and CRC\n", name);
        return false;
    }
    total += bytes;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: zlib_floor FILE.xlsx [--no-crc] [ENTRY...]\n");
        return 2;
    }
    bool crc = true;
    std::vector<std::string> entries;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-crc") == 0)
            crc = false;
        else
            entries.emplace_back(argv[i]);
    }
    if (entries.empty())
        entries.emplace_back("xl/worksheets/sheet1.xml");
    const auto start = std::chrono::steady_clock::now();
    int error = 0;
    zip_t *zip = zip_open(argv[1], ZIP_RDONLY, &error);
    if (!zip) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    unsigned long long total = 0;
    bool ok = true;
    for (const std::string &e : entries)
        ok = inflateEntry(zip, e.c_str(), crc, total) && ok;
    zip_discard(zip);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%llu %.6f\n", total, seconds);
    return ok ? 0 : 1;
}
