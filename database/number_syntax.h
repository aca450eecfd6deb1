#pragma once
// The user's number syntax, in one place.  The decimal separator comes from
// the user's locale; tests set it explicitly.
#include <string>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

class QLocale;

namespace velmora {

struct NumberSyntax {
    char decimalSeparator = '.';

    // An optional sign, digits with at most one decimal separator, an optional
    // exponent, blanks around allowed, nothing else.
    bool isNumber(std::string_view text) const;
    bool parse(std::string_view text, double &value) const;
    // The same as isNumber(text) for a text that lies inside `buffer` (a
    // line of a file read whole); faster, since it may read past the text's
    // end within the buffer.
    bool isNumberIn(std::string_view text, std::string_view buffer) const;
    // A double as the spreadsheet shows it: up to 15 significant digits with
    // this syntax's decimal separator.
    std::string format(double value) const;

    static NumberSyntax system(); // from the user's locale (QLocale::system())
    static NumberSyntax fromLocale(const QLocale &locale);
};

// The syntax every reader and writer uses; defaults to NumberSyntax::system().
const NumberSyntax &currentNumberSyntax();
void setCurrentNumberSyntax(const NumberSyntax &syntax);

inline bool NumberSyntax::isNumberIn(std::string_view text, std::string_view buffer) const
{
#ifdef __SSE2__
    // Plain values (an optional sign, digits, at most one separator, no
    // blanks, no exponent) of up to 16 bytes are told at once; anything else
    // goes the long way.
    const char *bufferEnd = buffer.data() + buffer.size();
    if (text.size() <= 16 && text.data() >= buffer.data() && text.data() + 16 <= bufferEnd) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text.data()));
        const unsigned inText = (1u << text.size()) - 1;
        const __m128i digit =
            _mm_and_si128(_mm_cmpgt_epi8(chunk, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(chunk, _mm_set1_epi8('9' + 1)));
        const unsigned digits = unsigned(_mm_movemask_epi8(digit)) & inText;
        const unsigned separators =
            unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(decimalSeparator)))) & inText;
        const unsigned signs = unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('+')),
                                                                       _mm_cmpeq_epi8(chunk, _mm_set1_epi8('-'))))) &
                               inText;
        if (digits != 0 && (digits | separators | (signs & 1u)) == inText && (separators & (separators - 1)) == 0)
            return true;
    }
#else
    (void)buffer;
#endif
    return isNumber(text);
}

} // namespace velmora
