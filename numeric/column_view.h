#pragma once
// A read-only view of one table column: the UTF-8 texts of its cells stored
// back to back, with offsets[r] .. offsets[r + 1] the bytes of row r.  Row 0
// is the column's name.  Rows past the end read as empty.  A cell may
// instead name one of the table's shared strings (a workbook's string kept
// once for all the cells that use it): shared[r] = k + 1 for string k, whose
// bytes are sharedBytes[sharedOffsets[k] .. sharedOffsets[k + 1]).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace velmora {

struct ColumnView {
    std::string_view bytes;
    std::span<const std::uint32_t> offsets;  // cellCount() + 1 entries, or empty
    std::span<const std::uint32_t> shared{}; // empty, or cellCount() entries: 0 = the cell's own text
    std::string_view sharedBytes{};
    std::span<const std::uint64_t> sharedOffsets{};

    std::size_t cellCount() const { return offsets.empty() ? 0 : offsets.size() - 1; }
    std::string_view cell(std::size_t row) const
    {
        if (row + 1 >= offsets.size())
            return {};
        if (row < shared.size() && shared[row] != 0) {
            const std::size_t k = shared[row] - 1;
            return sharedBytes.substr(sharedOffsets[k], sharedOffsets[k + 1] - sharedOffsets[k]);
        }
        return bytes.substr(offsets[row], offsets[row + 1] - offsets[row]);
    }
};

} // namespace velmora
