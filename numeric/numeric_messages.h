/*
 * Expands one phrase list twice, into named constants and into a table of pointers to them, so an
 * entry added to the list reaches both.
 */
#pragma once
// The phrases of column extraction and least squares.
#include "numeric/message.h"

// clang-format off
#define VELMORA_NUMERIC_MESSAGES(X) \
    X(NotAFloatingPointValue, QT_TRANSLATE_NOOP("velmora::Messages", "'%1' is not a valid floating point value")) \
    X(LsmDegreeRange, QT_TRANSLATE_NOOP("velmora::Messages", "The degree of least squares must be 1 to %1; %2 was given.")) \
    X(LsmTooFewValues, QT_TRANSLATE_NOOP("velmora::Messages", "Least squares of degree %1 needs at least %2 values; the column has %3.")) \
    X(SplineTooFewValues, QT_TRANSLATE_NOOP("velmora::Messages", "A spline needs at least two values; the column has %1.")) \
    X(NotAFloatingPointValueInCell, QT_TRANSLATE_NOOP("velmora::Messages", "'%1' is not a valid floating point value (column %2, row %3)")) \
    X(NotAFloatingPointValueInRow, QT_TRANSLATE_NOOP("velmora::Messages", "'%1' is not a valid floating point value (row %2)"))
// clang-format on

namespace velmora {
namespace msg {
// Inline constants have one address program-wide and static lifetime, so a Message can keep just a
// pointer to its phrase.
VELMORA_NUMERIC_MESSAGES(VELMORA_MESSAGE_CONSTANT)
} // namespace msg

// Must follow the constants, whose addresses it takes; the last entry's trailing comma is legal
// here.
inline constexpr const MessageTemplate *kNumericMessages[] = {VELMORA_NUMERIC_MESSAGES(VELMORA_MESSAGE_ENTRY)};
} // namespace velmora
