#pragma once
// The user's number syntax, in one place.  The decimal separator comes from
// the user's locale; tests set it explicitly.
#include <string>
#include <string_view>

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
};

// The syntax every reader and writer uses; defaults to NumberSyntax::system().
const NumberSyntax &currentNumberSyntax();
void setCurrentNumberSyntax(const NumberSyntax &syntax);

} // namespace velmora
