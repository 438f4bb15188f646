#pragma once
// CSV cells a spreadsheet must not run. Pure functions; any thread.
//
// A cell that a spreadsheet would read as a formula (beginning with "=", "+", "-", "@", a tab or a
// carriage return) gets a leading "'", unless the cell is a plain decimal number (a negative
// duration), so opening an export never runs what a name, an error or a captured text holds.
#include <QByteArray>
#include <QString>

namespace Pelorin::CsvCells {

// One field: neutralised, then quoted (its quotes doubled) when it holds a comma, a quote, a line
// feed or a carriage return.
QString field(const QString &text);
// One field neutralised the same way, then always quoted: for columns a reader expects in quotes.
QString quoted(const QString &text);
// A CSV text with every formula-like cell neutralised: the "'" goes inside a quoted cell's quotes;
// no other byte changes.
QByteArray neutralised(const QByteArray &csv);

} // namespace Pelorin::CsvCells
