// Telling a data base's kind from its content, then from its extension.
// Kept apart from readDataBase so that it does not pull in every reader.
#include "database/data_base.h"
#include "database/text_lines.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace velmora {

namespace {

bool isInteger(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    if (!s.empty() && (s.front() == '+' || s.front() == '-'))
        s.remove_prefix(1);
    return !s.empty() && s.size() <= 10 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

DataBaseKind guessDataBaseKind(const std::filesystem::path &file)
{
    std::string head(64 * 1024, '\0');
    std::ifstream in(file, std::ios::binary);
    if (in) {
        in.read(head.data(), std::streamsize(head.size()));
        head.resize(std::size_t(in.gcount()));
    } else {
        head.clear();
    }
    if (head.starts_with("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") || head.starts_with("PK\x03\x04"))
        return DataBaseKind::Excel;

    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (ext == ".xls" || ext == ".xlsx")
        return DataBaseKind::Excel;
    if (ext == ".ksdb")
        return DataBaseKind::Ksdb;
    if (ext == ".txt")
        return DataBaseKind::Txt;

    const std::string text = decodeToUtf8(head);
    LineReader lines(text);
    std::string_view line0, line1;
    if (lines.next(line0) && lines.next(line1) && isInteger(line0) && isInteger(line1))
        return DataBaseKind::Ksdb;
    return DataBaseKind::Txt;
}

} // namespace velmora
