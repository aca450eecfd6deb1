#pragma once
// mnk: the least-squares polynomial of degree m over the abscissae 0 .. N-1.
#include "numeric/message.h"

#include <cstddef>
#include <stdexcept>
#include <vector>

namespace velmora {

using TArray = std::vector<double>;

class FitError : public MessageError<> {
public:
    using MessageError::MessageError;
};

struct LsmResult {
    TArray CoefB;           // m + 1 coefficients in powers of the sample index j
    TArray LsmValues;       // the polynomial at j = 0 .. N-1
    TArray LsmDerivs;       // its derivative per sample step at the same points
    double LsmMax = 0;      // Maxa(LsmValues)
    double LsmDerivMax = 0; // Maxa(LsmDerivs)
};

// Fitted in a numerically sound way: the abscissa is mapped to [-1, 1] and
// the fit is expanded in the polynomials orthogonal over the samples (with
// one refinement step), so long columns at degree 10 give the true
// least-squares polynomial.  LsmValues and LsmDerivs come from that
// expansion; CoefB is the same polynomial converted to powers of j, as exact
// as the power form allows.  Runs in O(N m).  Throws FitError, naming the
// degree and the number of values, when there are fewer than m + 1 values;
// m must be 1 .. 10.  A column without a trend gets a derivative of exactly 0
// (LsmDerivs all 0, LsmDerivMax 0) when the fitted one stays below 1e-12 of
// the column's largest magnitude per sample step: that much is rounding.
LsmResult mnk(const TArray &Values, int m);

} // namespace velmora
