/*
 * One macro holds a list of phrases as X(name, text) pairs and is expanded twice. The first
 * expansion turns the list into named constants in the msg namespace, the second into a table of
 * pointers, so a phrase added to the list reaches both without further edits. Code that reports a
 * problem passes a constant with its arguments, which fill %1, %2 and so on in that order.
 * QT_TRANSLATE_NOOP leaves the text as it is and only marks it for Qt's translation tools under
 * the context velmora::Messages.
 */
#pragma once
// The phrases of the project file; its reader also uses those of the table
// readers (database/read_messages.h) for a line and for the table's counts.
#include "numeric/message.h"

// clang-format off
#define VELMORA_PROJECT_MESSAGES(X) \
    X(ProjectFileEmpty, QT_TRANSLATE_NOOP("velmora::Messages", "%1: the file is empty, it holds no project")) \
    X(ProjectFileBinary, QT_TRANSLATE_NOOP("velmora::Messages", "the file holds binary data (a NUL byte), it is not a project file")) \
    X(ProjectFileTooLarge, QT_TRANSLATE_NOOP("velmora::Messages", "%1: the file is too large to open as a project (more than 4 GB of text)")) \
    X(ProjectLineMissing, QT_TRANSLATE_NOOP("velmora::Messages", "the line is missing; a project file has at least %1 lines, this one has %2")) \
    X(ColumnCountNegative, QT_TRANSLATE_NOOP("velmora::Messages", "the column count %1 is negative")) \
    X(RowCountNegative, QT_TRANSLATE_NOOP("velmora::Messages", "the row count %1 is negative")) \
    X(NoSuchColumnOfOne, QT_TRANSLATE_NOOP("velmora::Messages", "column %1 does not exist (the table has %2 column)")) \
    X(NoSuchColumn, QT_TRANSLATE_NOOP("velmora::Messages", "column %1 does not exist (the table has %2 columns)")) \
    X(CannotSaveProject, QT_TRANSLATE_NOOP("velmora::Messages", "Cannot save the project to %1: %2")) \
    /* a table that would not read back as it stands */ \
    X(KsdbCannotHold, QT_TRANSLATE_NOOP("velmora::Messages", "%1, column %2, row %3: %4; a .ksdb data base cannot hold this table (CSV can)")) \
    X(ProjectCannotHold, QT_TRANSLATE_NOOP("velmora::Messages", "column %1, row %2: %3; a project file cannot hold this table")) \
    X(ValueBelowEmptyCell, QT_TRANSLATE_NOOP("velmora::Messages", "the value %1 below an empty cell would move up")) \
    X(ColumnWithoutName, QT_TRANSLATE_NOOP("velmora::Messages", "the column has no name, so it would merge into its neighbour")) \
    X(CellWithLineBreak, QT_TRANSLATE_NOOP("velmora::Messages", "the cell %1 holds a line break")) \
    X(NameIsANumber, QT_TRANSLATE_NOOP("velmora::Messages", "the name %1 is a number, so the column would merge into its neighbour")) \
    X(CellNotANumber, QT_TRANSLATE_NOOP("velmora::Messages", "the cell %1 is not a number, so it would start a new column")) \
    X(CellWithNul, QT_TRANSLATE_NOOP("velmora::Messages", "the cell %1 holds a NUL character, which a text file cannot keep")) \
    X(CellWithControl, QT_TRANSLATE_NOOP("velmora::Messages", "the cell %1 holds the control character %2, which would make the file read as binary"))
// clang-format on

namespace velmora {
namespace msg {
// The names made here are what callers use: ProjectWriteError passes msg::CannotSaveProject with
// the file and then the reason, which become %1 and %2. Reordering the placeholders' meaning in a
// phrase means changing its callers too.
VELMORA_PROJECT_MESSAGES(VELMORA_MESSAGE_CONSTANT)
} // namespace msg

// The list has no separators between its entries, so the entry macro must supply the commas. The
// array's length follows from the list.
inline constexpr const MessageTemplate *kProjectMessages[] = {VELMORA_PROJECT_MESSAGES(VELMORA_MESSAGE_ENTRY)};
} // namespace velmora
