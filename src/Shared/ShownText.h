#pragma once
// Text for a place on screen, of one of three makings only: an outside text's shown forms
// (Outside::shown() and its kin, bounded when made), one of our sentences (OutsideText::sentence,
// which bounds and isolates what it holds), or our own words (ShownText::ours(tr("…"))). The kit's
// setters of on-screen text take this and nothing else, so an outside text's wire form, or a
// QString it went into, does not compile there. Qt's own setters take it as the QString it holds.
#include <QString>
#include <QStringView>
#include <QVariant>

#include <utility>

namespace Pelorin {

class Outside;
class ShownText;

namespace OutsideText::Internal {
ShownText shownForm(QString text);
}

class ShownText
{
public:
    ShownText() = default;
    // Words of our own: translated, literal, or made of our numbers and dates. Never an outside
    // text's wire(), nor a QString one went into: that is what Outside's forms and sentence are for.
    static ShownText ours(QString text) { return ShownText(std::move(text)); }
    // A shown text is one already: it stays as it was made.
    static ShownText ours(const ShownText &) = delete;

    const QString &text() const { return m_text; }
    operator const QString &() const { return m_text; }
    // What a model's data() answers for a role that shows text.
    operator QVariant() const { return m_text; }
    bool isEmpty() const { return m_text.isEmpty(); }
    // The same in capitals, for a heading or a badge: still bounded, as it was made.
    ShownText upper() const { return ShownText(m_text.toUpper()); }
    // The same for a menu entry, a button or a check box: every "&" doubled, so a name's ampersand
    // shows as itself and makes no mnemonic.
    ShownText action() const { return ShownText(QString(m_text).replace(u'&', QStringLiteral("&&"))); }

    friend bool operator==(const ShownText &, const ShownText &) = default;
    friend bool operator==(const ShownText &shown, const QString &text) { return shown.m_text == text; }
    friend bool operator==(const ShownText &shown, QStringView text) { return shown.m_text == text; }

private:
    explicit ShownText(QString text)
        : m_text(std::move(text))
    { }
    friend ShownText OutsideText::Internal::shownForm(QString text);

    QString m_text;
};

namespace OutsideText::Internal {
inline ShownText shownForm(QString text)
{
    return ShownText(std::move(text));
}
} // namespace OutsideText::Internal

// What QCOMPARE prints of one (found by argument-dependent lookup): its text, as UTF-8.
inline char *toString(const ShownText &text)
{
    return qstrdup(text.text().toUtf8().constData());
}

} // namespace Pelorin
