#include "kvt/kvt.h"

#include <algorithm>
#include <cmath>

namespace kvt {

double Maxa(const TArray &mass, std::size_t n)
{
    n = std::min(n, mass.size());
    double m = 0.0;
    for (std::size_t i = 0; i < n; ++i)
        m = std::max(m, std::fabs(mass[i]));
    return m;
}

double Maxm(const TArray &mass, std::size_t n)
{
    n = std::min(n, mass.size());
    if (n == 0)
        return 0.0;
    double m = mass[0];
    for (std::size_t i = 1; i < n; ++i)
        m = std::max(m, mass[i]);
    return m;
}

double Normir(const TArray &mass, std::size_t i, double obmax)
{
    if (obmax == 0.0 || i >= mass.size())
        return 0.0;
    return mass[i] / obmax;
}

std::string ProbelDel(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char ch : text)
        if (ch != ' ')
            out.push_back(ch);
    return out;
}

std::string TchkVZpt(std::string_view text)
{
    std::string out(text);
    std::replace(out.begin(), out.end(), '.', ',');
    return out;
}

} // namespace kvt
