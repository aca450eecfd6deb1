#pragma once
// CM: one table column's texts turned into numbers.
#include "numeric/column_view.h"
#include "numeric/message.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace velmora {

using TArray = std::vector<double>;

inline constexpr const char *kNoNumberMessage = "There is no number in column!";

// Thrown for a cell whose cleaned text is not a number.  what() names the
// cell as the grid shows it: "'n/a' is not a valid floating point value
// (column X1, row 14)", the column by its name (row 0), the row by its grid
// row number (the names' row is 0); "(row 14)" alone for a column without a
// name.  Made from the text alone, it is "'<text>' is not a valid floating
// point value".
class InvalidNumberError : public MessageError<> {
public:
    explicit InvalidNumberError(const std::string &cellText);
    InvalidNumberError(const std::string &cellText, const std::string &columnName, std::size_t row);
    const std::string &cellText() const { return m_cellText; }
    std::size_t row() const { return m_row; } // 0 when no cell is known

private:
    std::string m_cellText;
    std::size_t m_row = 0;
};

struct CmResult {
    TArray Values;          // element r - 1 holds row r
    double ValuesMax = 0.0; // Maxa(Values); 0 when NoNumber
    bool NoNumber = false;  // the column has no number under its name
    std::size_t PointCount() const { return Values.size(); }
};

// Reads rows 1, 2, ... of the column until the first cell that is empty once
// its spaces are removed.  Both '.' and ',' are accepted as the decimal
// separator.  Throws InvalidNumberError for a cell that is not a number.
// A long column is read in parts on several threads (see CmThreadedReading);
// the result, or the error, is the same as on one thread.  Safe to call from
// several threads at once.
CmResult CM(const ColumnView &column);

// When CM reads a column on several threads: a column of at least
// minimumCells rows is read in chunks of minimumPartCells rows, taken in
// turn by up to `threads` threads (0: as many as the machine runs at once,
// at most 8; never more than there are chunks).  A chunk that meets an empty
// or a bad cell stops there; chunks after the first such cell are left
// unread.
struct CmThreadedReading {
    std::size_t minimumCells = std::size_t(1) << 14;
    std::size_t minimumPartCells = std::size_t(1) << 12;
    unsigned threads = 0;
};
CmThreadedReading cmThreadedReading();
void setCmThreadedReading(const CmThreadedReading &reading);
// On how many threads the last column CM read on the calling thread was
// read: 1 when on one.
unsigned lastCmParts();

// The byte-level number syntax shared by CM and the table readers: optional
// sign, digits with at most one decimal separator (either of the two given),
// optional exponent, nothing else; blanks (space, tab) around are allowed.
// A number below the smallest double reads as a signed zero; one beyond the
// largest is not a number.  Returns false (value untouched) when text is not
// a number.
bool parseNumber(std::string_view text, double &value, char separator1 = '.', char separator2 = ',');

} // namespace velmora
