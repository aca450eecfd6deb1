#include "kvt/kvt.h"

#include <algorithm>
#include <cmath>

namespace kvt {

double Maxa(const TArray &mass, std::size_t n)
{
    n = std::min(n, mass.size());
    const double *p = mass.data();
    // Four independent maxima keep the loop from waiting on one comparison
    // chain (the spline's sample arrays run to millions of values).  A NaN
    // never replaces a maximum, as with a single running maximum.
    double m0 = 0.0, m1 = 0.0, m2 = 0.0, m3 = 0.0;
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const double a0 = std::fabs(p[i]), a1 = std::fabs(p[i + 1]);
        const double a2 = std::fabs(p[i + 2]), a3 = std::fabs(p[i + 3]);
        m0 = a0 > m0 ? a0 : m0;
        m1 = a1 > m1 ? a1 : m1;
        m2 = a2 > m2 ? a2 : m2;
        m3 = a3 > m3 ? a3 : m3;
    }
    for (; i < n; ++i) {
        const double a = std::fabs(p[i]);
        m0 = a > m0 ? a : m0;
    }
    m0 = m1 > m0 ? m1 : m0;
    m2 = m3 > m2 ? m3 : m2;
    return m2 > m0 ? m2 : m0;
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
