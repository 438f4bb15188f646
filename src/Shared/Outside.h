#pragma once
// A string that came from outside the program: the runner, the cloud, a tested site, a file. It is
// its own type, not a QString, so the ways that went wrong do not compile: joining it to our words
// (`+`, `%`, `.arg()`), or handing it to a label, an editor or a tooltip whole. It reaches the screen
// only as one of its shown forms, each bounded once when it is made, or inside one of our sentences
// (OutsideText::sentence isolates and bounds it). What goes back to the peer, what is compared and
// what is copied is wire(): the same characters that came.
//
//   struct Project { Outside name; ... field("name", &Project::name) ... };
//   label->setText(project.name.shown());                                     // bounded, plain
//   status->setText(OutsideText::sentence(u"Deleted %1."_s, project.name));  // isolated
//   body = JSONEncoder().field("name", project.name).object();              // the same bytes
#include "Shared/OutsideText.h"
#include "Shared/ShownText.h"

#include <QHash>
#include <QString>
#include <QStringView>

#include <compare>
#include <utility>

namespace Pelorin {

class Outside
{
public:
    Outside() = default;
    explicit Outside(QString text)
        : m_text(std::move(text))
    { }

    // The characters as they came: for requests, comparisons, sorting, search and Copy; never shown.
    const QString &wire() const { return m_text; }
    bool isEmpty() const { return m_text.isEmpty(); }

    // The form a label, a banner or a cell shows: the first lines and characters, plain, ending in
    // "…" when cut (OutsideText::shownPart).
    ShownText shown(
        qsizetype limit = OutsideText::shownLimit, qsizetype lines = OutsideText::shownLines) const
    {
        return OutsideText::Internal::shownForm(OutsideText::shownPart(m_text, limit, lines));
    }
    // The form of a failure's message, for a banner, an alert's details and their Copy: its first
    // lines and characters up to the details' limits, nothing added; where it shows it is cut further.
    ShownText detail() const { return shown(OutsideText::detailLimit, OutsideText::detailLines); }
    // The same, with break opportunities in long unbroken runs, for a wrapping label.
    ShownText wrapped(qsizetype limit = OutsideText::shownLimit, qsizetype lines = OutsideText::shownLines,
        qsizetype run = OutsideText::unbrokenRun) const
    {
        return OutsideText::Internal::shownForm(OutsideText::shownWrapped(m_text, limit, lines, run));
    }
    // The form a list row draws, made when the row is set (OutsideText::rowText).
    ShownText row(qsizetype lines = 1) const
    {
        return OutsideText::Internal::shownForm(OutsideText::rowText(m_text, lines));
    }
    // The form a menu entry, button, check box or group title takes: its row with every "&" doubled,
    // so a name like "R&D" shows its ampersand and makes no mnemonic.
    ShownText action() const
    {
        return OutsideText::Internal::shownForm(
            OutsideText::rowText(m_text, 1).replace(u'&', QStringLiteral("&&")));
    }
    // A tooltip of it, escaped and bounded (OutsideText::toolTip).
    ShownText toolTip() const { return OutsideText::Internal::shownForm(OutsideText::toolTip(m_text)); }
    // Every character shown as the one it is, for what a user approves (OutsideText::shownExactly).
    ShownText exactly() const { return OutsideText::Internal::shownForm(OutsideText::shownExactly(m_text)); }

    friend bool operator==(const Outside &, const Outside &) = default;
    // A word of ours it may be (a status, a kind, an id we hold), compared as the characters came:
    //   if (run.status == u"running") ...
    friend bool operator==(const Outside &text, QStringView word) { return text.m_text == word; }
    friend std::strong_ordering operator<=>(const Outside &a, const Outside &b)
    {
        const int order = QString::compare(a.m_text, b.m_text);
        return order < 0 ? std::strong_ordering::less
            : order > 0  ? std::strong_ordering::greater
                         : std::strong_ordering::equal;
    }
    friend size_t qHash(const Outside &text, size_t seed = 0) { return qHash(text.m_text, seed); }

private:
    QString m_text;
};

namespace OutsideText {
// A list of outside texts for a sentence's place ("waits for %1"): each one bounded and isolated as
// a sentence's value is, between our `separator`s, the list itself ending in "…" once it holds
// shownLimit characters, so neither a name nor their number reorders or holds the window.
ShownText joined(const QList<Outside> &items, const QString &separator);
} // namespace OutsideText

} // namespace Pelorin
