#pragma once
// kvt: the small numeric library of scaling, extrema and number-text
// cleaning that every construction calls.  Built as a shared library that is
// installed beside the program.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#if defined(KVT_BUILDING)
#define KVT_API __attribute__((visibility("default")))
#else
#define KVT_API
#endif

namespace kvt {

using TArray = std::vector<double>;

// Largest absolute value among the first n elements (0 when n is 0).
KVT_API double Maxa(const TArray &mass, std::size_t n);
// Largest value among the first n elements (0 when n is 0).
KVT_API double Maxm(const TArray &mass, std::size_t n);
// mass[i] / obmax; 0 when obmax is 0, so a column of zeros draws a flat line.
KVT_API double Normir(const TArray &mass, std::size_t i, double obmax);
// The text with every space character removed.
KVT_API std::string ProbelDel(std::string_view text);
// The text with every point replaced by a comma.
KVT_API std::string TchkVZpt(std::string_view text);

} // namespace kvt
