#pragma once
// Text files of tables and projects: decoded to UTF-8 (byte-order marks for
// UTF-8 and UTF-16 LE/BE; otherwise UTF-8 when the bytes are valid UTF-8,
// else Windows-1251) and split at CR LF, LF or CR.
#include "database/read_error.h"
#include "database/data_base.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Lines of a whole text, as views into `utf8` (which the caller keeps).
std::vector<std::string_view> splitLines(std::string_view utf8);
// The file's bytes decoded to UTF-8; throws ReadError when it cannot be read.
std::string readTextFileUtf8(const std::filesystem::path &file, const ReadProgress &progress = {});
std::string decodeToUtf8(std::string_view bytes);

} // namespace velmora
