#pragma once
// graphspostr: copies the first n values of one array into another that the
// caller has sized.  Never reads or writes past either array.
#include <algorithm>
#include <cstddef>
#include <vector>

namespace velmora {

inline void graphspostr(std::vector<double> &mas, const std::vector<double> &rarray, std::size_t n)
{
    n = std::min({n, mas.size(), rarray.size()});
    std::copy_n(rarray.begin(), n, mas.begin());
}

} // namespace velmora
