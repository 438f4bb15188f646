#pragma once
// The outside-text walk: the fake runner and the fake cloud put hostile text in every string they
// serve but ids, dates and enumerated values (markup with an image from file://, U+2069 then U+202E,
// tag characters, U+FDD0, 300 characters without a space), and every place the walks find is looked
// at as it is found, at 1280 × 820 and 960 × 619 (the same window resized). A place fails when a text
// shows in rich format, when the bidi embedding levels of our own words in a text change with the
// outside value in it, when a text cuts a character in two, when the page or a sheet is wider than
// its window, when a label holds a whole 1 MB text, or when a main-thread step (one event's
// delivery, in the thread's CPU time) takes over 100 ms. Then the pages, panes and pinned details
// are opened again with the strings they showed served as 1 MB (each widget once).
#include <QString>
#include <QStringList>
#include <functional>

namespace OutsideTextWalkTest {

struct Result
{
    QStringList faults; // one line each, each fault once with the places it showed at
    qsizetype places = 0; // walked
    qsizetype texts = 0; // distinct texts holding an outside value that were checked
    qsizetype planted = 0; // strings the fakes served with hostile text
    qsizetype huge = 0; // strings served again as 1 MB
    qsizetype reopened = 0; // places opened again with 1 MB texts
    quint64 steps = 0; // main-thread steps timed
    qint64 longestNs = 0;
    QString longest;
    QString summary() const;
};

// The roots of part `part` of `parts`: pages and panes in turn by their order in the program's
// catalogs, pinned details with the first part.
std::function<bool(const QString &root)> part(int part, int parts);

// The walk's parts: each test class walks one.
inline constexpr int parts = 4;

// Walks part `part` of `parts` and prints its summary; the faults, each with the places it showed
// at. WALK_ROOTS (a regular expression of roots) walks those roots instead.
QStringList walkPart(int part, int parts);

// Finds the places under `roots` and walks them.
Result walk(const std::function<bool(const QString &root)> &roots);

// The approvals the runner asks for with an event (a desktop action, an AI step), each pushed once
// with every string it serves planted with each hostile kind alone, opened as the user sees it with
// what it folds away unfolded, and looked at as the places are; a value the user approves (a
// command, a path, an argument) shows exactly as CommandConfirmation::shownText shows it. Prints
// the summary; the faults.
QStringList walkApprovals();

} // namespace OutsideTextWalkTest
