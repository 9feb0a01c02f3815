#pragma once

#include "TEarlierTable.h"

#include <QByteArray>

// Loads a table saved by an in-memory table of the earlier releases: the
// product block of the products files (marks 29523 and 29524) and the tax and
// page tables of release 3.02. The saved form is this program's own layout,
// lines of text in the code page of the program's language, each ended by
// CR LF (a lone CR or LF is accepted too):
//
//   [INFO]
//   Version=1          1 for the generation of mark 29523, 2 for 29524
//   Records=3          optional; when given, [DATA] must hold that many
//   [FIELD]
//   Category=String,100   one line per column in order: name=type[,size];
//   Price=Currency        the type (String, Memo, Currency, Float, Integer,
//   ...                   Boolean, Calculated) is read past
//   [INDEX]
//   ...                read past
//   [DATA]
//   cell<TAB>cell...   one line per record, one cell per column; within a
//                      cell "\t", "\r", "\n" and "\\" stand for tab, CR, LF
//                      and backslash
//   [BLOB]             generation 2 only:
//   7=text             the memo of a cell stored in [DATA] as "@7" (escaped
//                      as cells are); "@" alone begins no reference in
//                      generation 1
//
// Section names are matched without regard to case; blank lines are skipped.
class TSavedTableLoader
{
public:
    // Cells of one table at most: an empty cell costs far more memory than
    // its byte in the file (100,000 products of twelve columns fit eight times).
    static constexpr qint64 MaxCells = 10000000;

    // Throws EEarlierFileError when the bytes are not a saved table.
    static TEarlierTable Load(const QByteArray& bytes, int codePage = 1252);
    // As Load, but a form that cannot be loaded gives an empty table.
    static TEarlierTable LoadOrEmpty(const QByteArray& bytes, int codePage = 1252);
};
