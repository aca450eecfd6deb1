#pragma once
// A read-only view of one table column: the UTF-8 texts of its cells stored
// back to back, with offsets[r] .. offsets[r + 1] the bytes of row r.  Row 0
// is the column's name.  Rows past the end read as empty.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace velmora {

struct ColumnView {
    std::string_view bytes;
    std::span<const std::uint32_t> offsets; // cellCount() + 1 entries, or empty

    std::size_t cellCount() const { return offsets.empty() ? 0 : offsets.size() - 1; }
    std::string_view cell(std::size_t row) const
    {
        if (row + 1 >= offsets.size())
            return {};
        return bytes.substr(offsets[row], offsets[row + 1] - offsets[row]);
    }
};

} // namespace velmora
