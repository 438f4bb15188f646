#pragma once
// Text from outside the program (the runner, the cloud, a tested site, an imported file) where Qt
// would otherwise guess at markup or let the text's own direction marks reorder ours.
#include "Shared/ShownText.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <type_traits>

namespace Pelorin {
class Outside;
}

namespace Pelorin::OutsideText {

// The longest text a tooltip shows before it ends in an ellipsis.
inline constexpr qsizetype toolTipLimit = 2000;

// A tooltip that shows `text` as the characters it is: escaped inside <qt>…</qt>, so Qt never reads
// it as markup (no images, no links), with its blanks kept where they are (tabs, runs, the start of
// a line) and each line break (CR LF, CR, LF, VT, FF, NEL, U+2028, U+2029) one break, bounded as
// elided() bounds (U+FDD0 and U+FDD1, which a rich text reads as paragraph breaks, show as U+FFFD).
// Empty stays empty, so no tooltip shows.
QString toolTip(QStringView text);

// `text` between U+2068 and U+2069, for a name from outside put inside a sentence of ours. Its own
// direction controls that would close or outlast the isolate are left out: a U+2069 or U+202C
// without its opener, and an opener (U+202A…U+202E, U+2066…U+2068) still open where the text, its
// own isolate or its paragraph ends. Paired ones stay, so the name reads as it was written. An
// isolate ends with its paragraph, so each paragraph break in the text ends one and opens the next:
// no line of the name sets the direction of our words after it. Noncharacters show as U+FFFD.
QString isolated(QStringView text);

// A text of ours (a size, a date, a label from our own table) for a sentence's place: it goes in
// as written, neither bounded nor isolated, so no sentence is built by joining one to its format.
struct Ours
{
    QString text;
};

namespace Internal {
inline const QString &sentenceValue(const Ours &ours)
{
    return ours.text;
}
// A name in a sentence shows its start, as a label does: a megabyte laid out in a question or an
// alert held the window for seconds.
QString sentenceValue(QStringView text);
QString sentenceValue(const Outside &text); // Shared/Outside.h
// A shown form or a sentence is bounded already: it is isolated, so it cannot reorder ours, and
// cut to a label's limits like any name.
QString sentenceValue(const ShownText &text);
// A number is ours and cannot reorder a word: it goes in as written.
template<typename Number>
requires(std::is_arithmetic_v<Number> && !std::is_same_v<Number, bool>) QString sentenceValue(Number number)
{
    return QString::number(number);
}
} // namespace Internal

// One of our sentences with values in it: `text` with %1, %2, … replaced by `values` in one
// pass (a "%2" inside a value stays as written), each text's shownPart() isolated(), so a name from
// outside cannot reorder a word of ours nor hold the window, and each number as QString::number
// writes it. Every sentence
// that shows a value from outside is made here.
template<typename... Values> ShownText sentence(const QString &text, const Values &...values)
{
    return Internal::shownForm(text.arg(Internal::sentenceValue(values)...));
}

// Shown texts one to a line: each line is its own paragraph, so none reorders another's words, and
// each is bounded as it was made (an error and our line under it, the items a removal left).
ShownText lines(const QList<ShownText> &texts);

// Shown texts on one line between our `separator`s (a rule's entries, a region and its place), each
// as it was made: an outside part goes in isolated (isolated(), sentence) so it cannot reorder the
// separators. As in lines(), each part is bounded as it was made and none is cut again, so our
// words after a long name still show; an empty part keeps its place between two separators.
ShownText joined(const QList<ShownText> &texts, const QString &separator);

// Whether `c` can draw nothing, or look like another character, or change how the text around it
// reads: a default-ignorable code point, any format (Cf), control (Cc), unassigned (Cn, the
// noncharacters among them), private-use (Co) or surrogate (Cs) code point, a line or paragraph
// separator, and every space but U+0020. Decided by the code point's Unicode properties.
bool drawsAmbiguously(char32_t c);

// `text` with every character shown as the one it is, for a command, path, URL or argument the
// user is asked to approve: "\n" and tabs kept; every character that drawsAmbiguously(), every
// combining mark and every character that canonical normalisation (NFC) may change, and "⟨"
// itself, as its code ("⟨U+202E⟩", "e⟨U+0301⟩", "⟨U+212B⟩"); letters of every script, and
// everything else, as they are. Two different texts never show alike.
// Each line is laid out in the order its characters run, whatever their script: it is held
// between runOrderStart and runOrderEnd (a left-to-right mark and override, then the override's
// end), and no direction control of the text is left inside to end the override early, so
// "kill -9 א 111 222 ב" never reads with its numbers swapped. An empty line holds neither.
// `starts`, when given, gets where each of the text's characters begins in what is shown (a line's
// first character with the marks that open it, a "\n" with the end before it).
// CommandConfirmation::shownText is this formatter for the widgets.
QString shownExactly(QStringView text, QList<qsizetype> *starts = nullptr);

inline constexpr QStringView runOrderStart = u"\u200E\u202D";
inline constexpr QChar runOrderEnd = u'\u202C';

// A line of shownExactly()'s form, or a piece of one, laid out in run order on a line of its own:
// the marks of that order it holds are left out and it is held between them once.
QString inRunOrder(QStringView line);

// As much of `text` as shownExactly() needs to show its first `limit` characters and that it goes
// on: every character shows as one or more, so a megabyte is never formatted to show ten thousand.
// The whole text when `limit` is negative.
QString exactStart(const QString &text, qsizetype limit);

// The code shownExactly() shows `c` as: "⟨U+" and at least four hex digits, then "⟩".
QString codeOf(char32_t c);

// The shown forms below all keep whole characters as the user reads them (a letter with its marks,
// a syllable, an emoji sequence, CR LF), show every noncharacter as U+FFFD, and leave out the
// text's own direction controls that are unpaired (a closer without its opener, an opener still
// open where the text or its paragraph ends); where a cut falls inside a paired one, it is closed
// before the "…", so each form adds a closer per embedding it cut inside.

// `text` cut to at most `limit` characters, ending in "…" when cut.
QString elided(QStringView text, qsizetype limit);

// The most a label, a banner or an alert shows of an outside text: its first lines, up to this many
// characters. Laying out a whole log or certificate chain held the window for seconds.
inline constexpr qsizetype shownLimit = 1200;
inline constexpr qsizetype shownLines = 16;
// The most a view of a long text from outside shows of it (a summary written out): far more than
// any such text, where a megabyte laid out held the window for minutes.
inline constexpr qsizetype detailLimit = 20'000;
inline constexpr qsizetype detailLines = 400;

// The beginning of `text` that is shown: at most `lines` lines (each kind of line break one: CR LF,
// CR, LF, VT, FF, NEL, U+2028, U+2029) and `limit` characters, ending in one "…" when either cut
// it. The whole text stays with the caller,
// to copy or to show in its detail.
QString shownPart(QStringView text, qsizetype limit = shownLimit, qsizetype lines = shownLines);

// The most a row of a list shows of an outside text on one of its lines: more than the widest
// row holds, so the elision a row does at each paint works on a few hundred characters, never on
// the whole text (a megabyte elided at each paint held a list for seconds).
inline constexpr qsizetype rowLimit = 500;

// The form a list row draws of `text`: shownPart() of its first `lines` lines and `lines` times
// rowLimit characters. Made once, when the row is set, and held by the row's model; the whole
// text stays with the record, for Copy and the detail.
QString rowText(QStringView text, qsizetype lines = 1);

// The longest run of characters a wrapping label keeps on one line when the text gives it no
// place to break (a token, a hash, a name without spaces).
inline constexpr qsizetype unbrokenRun = 20;

// shownPart() of `text`, with a zero-width space after every `run` characters (as the user reads
// them: a letter with its marks is one) of a run the line breaker may not break, so a word-wrapped label
// wraps it instead of widening its page (a heading in a large font takes a shorter `run`).
QString shownWrapped(QStringView text, qsizetype limit = shownLimit, qsizetype lines = shownLines,
    qsizetype run = unbrokenRun);

// The same over a form already shown or one of our sentences, which is bounded as it was made; a
// cut or wrapped form of one is still one.
inline ShownText toolTip(const ShownText &text)
{
    return Internal::shownForm(toolTip(QStringView(text.text())));
}
inline ShownText isolated(const ShownText &text)
{
    return Internal::shownForm(isolated(QStringView(text.text())));
}
inline ShownText elided(const ShownText &text, qsizetype limit)
{
    return Internal::shownForm(elided(QStringView(text.text()), limit));
}
inline ShownText shownPart(const ShownText &text, qsizetype limit = shownLimit, qsizetype lines = shownLines)
{
    return Internal::shownForm(shownPart(QStringView(text.text()), limit, lines));
}
inline ShownText rowText(const ShownText &text, qsizetype lines = 1)
{
    return Internal::shownForm(rowText(QStringView(text.text()), lines));
}
inline ShownText shownWrapped(const ShownText &text, qsizetype limit = shownLimit,
    qsizetype lines = shownLines, qsizetype run = unbrokenRun)
{
    return Internal::shownForm(shownWrapped(QStringView(text.text()), limit, lines, run));
}

} // namespace Pelorin::OutsideText
