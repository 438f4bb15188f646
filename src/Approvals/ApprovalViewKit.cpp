/*
 * Makes the pieces the approval sheets are put together from: glyph tiles, plain-text labels,
 * read-only text boxes, buttons and a tick once a second. The valueStart() functions shorten a
 * value before it is written out for display, while a TextBox keeps the whole value, or a function
 * that makes it, for copying. The functions share no changing state; everySecond() keeps its timer
 * in a member of the owner passed to it.
 */
#include "Approvals/ApprovalViewKit.h"

#include "Shared/OutsideText.h"
#include "Widgets/CommandConfirmation.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QLocale>
#include <QPointer>
#include <QVBoxLayout>

namespace Pelorin::ApprovalViewKit {

// The table is built on the first call and kept. A name it doesn't hold gives a bullet, so a tile
// is not left blank.
QString glyph(const QString &symbol)
{
    static const QHash<QString, QString> glyphs {
        { QStringLiteral("cursorarrow.click.2"), QStringLiteral("➚") },
        { QStringLiteral("keyboard"), QStringLiteral("⌨") },
        { QStringLiteral("scroll"), QStringLiteral("⇳") },
        { QStringLiteral("macwindow"), QStringLiteral("▭") },
        { QStringLiteral("camera.viewfinder"), QStringLiteral("◎") },
        { QStringLiteral("doc.on.clipboard"), QStringLiteral("📋") },
        { QStringLiteral("terminal"), QStringLiteral(">_") },
        { QStringLiteral("hand.raised"), QStringLiteral("⚠") },
        { QStringLiteral("hand.raised.fill"), QStringLiteral("⚠") },
        { QStringLiteral("list.bullet.rectangle"), QStringLiteral("☰") },
        { QStringLiteral("trash"), QStringLiteral("🗑") },
        { QStringLiteral("exclamationmark.shield"), QStringLiteral("⚑") },
        { QStringLiteral("return"), QStringLiteral("↵") },
        { QStringLiteral("shield.lefthalf.filled"), QStringLiteral("⚑") },
        { QStringLiteral("clock.badge.exclamationmark"), QStringLiteral("⏱") },
        { QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("⚠") },
        { QStringLiteral("exclamationmark.triangle"), QStringLiteral("⚠") },
        { QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("⟳") },
    };
    return glyphs.value(symbol, QStringLiteral("•"));
}

// The glyph is drawn at half the tile's side: a 40 pixel tile gets a 20 pixel font.
QLabel *symbolTile(const QString &symbol, int size, QWidget *parent)
{
    auto *tile = new QLabel(glyph(symbol), parent);
    tile->setFixedSize(size, size);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: rgba(217,119,6,0.15); border-radius: 10px; "
                       "font-size: %2px; }")
            .arg(orange)
            .arg(size / 2));
    tile->setAccessibleName(QString());
    return tile;
}

QLabel *label(const QString &text, QWidget *parent, const QString &style)
{
    auto *l = new QLabel(text, parent);
    // By default a label guesses whether its text is rich text. Plain text shows a value such as
    // "<b>x</b>" literally instead of rendering it.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    if (!style.isEmpty())
        l->setStyleSheet(QStringLiteral("QLabel { %1 }").arg(style));
    return l;
}

QString valueStart(const QString &value, qsizetype limit)
{
    return OutsideText::exactStart(value, limit);
}

JSONValue valueStart(const JSONValue &value, qsizetype limit)
{
    // Worked with limit 3, so keep is 5: "abcdefgh" becomes "abcde". Written as JSON, both begin
    // with a quote and abcde, so they agree well past 3 characters, and the cut one is still
    // longer than the limit, which tells the box that the value goes on.
    const qsizetype keep = limit + 2;
    switch (value.type()) {
    case JSONValue::Type::String:
        return value.string()->size() > keep ? JSONValue(value.string()->left(keep)) : value;
    case JSONValue::Type::Array: {
        // A short array keeps its length, but its elements may still be long and are cut one by
        // one.
        if (value.count() <= keep) {
            QList<JSONValue> elements = value.elements();
            for (JSONValue &element : elements)
                element = valueStart(element, limit);
            return JSONValue::array(std::move(elements));
        }
        // Each element writes at least one character, so the first limit + 2 of them already fill
        // more than the limit. Reading them by index leaves the rest of a huge array untouched.
        QList<JSONValue> elements;
        for (qsizetype i = 0; i < keep; ++i)
            elements.append(valueStart(value.at(i), limit));
        return JSONValue::array(std::move(elements));
    }
    case JSONValue::Type::Object: {
        // Every member stays and only the values are cut. A writer that sorts keys may put the
        // last member first, so dropping one could change how the text starts.
        QList<JSONValue::Member> members = value.members();
        for (JSONValue::Member &member : members)
            member.second = valueStart(member.second, limit);
        return JSONValue::object(std::move(members));
    }
    // Other kinds, such as numbers, have no parts to cut and come back whole.
    default:
        return value;
    }
}

// Wraps the string in a function and delegates, so both constructors share one path. The capture
// shares the string's data instead of copying the text.
TextBox::TextBox(
    const QString &shown, const QString &whole, int maxHeight, bool wrap, QWidget *parent, qsizetype limit)
    : TextBox(shown, std::function<QString()>([whole] { return whole; }), maxHeight, wrap, parent, limit)
{ }

TextBox::TextBox(const QString &shown, std::function<QString()> whole, int maxHeight, bool wrap,
    QWidget *parent, qsizetype limit)
    : ApprovedTextBox(new ApprovedTextView(40, maxHeight), shown, std::move(whole), parent, limit)
{
    // As tall as its lines wrapped at its width, up to the cap; a long text scrolls inside.
    QPlainTextEdit *box = edit();
    box->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    box->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    box->setStyleSheet(QStringLiteral("QPlainTextEdit { background: rgba(127,127,127,0.08); border: none; "
                                      "border-radius: 6px; padding: 8px; }"));
    // The box may have no copy button, hence the test.
    if (copyAll())
        compact(copyAll());
}

ApprovedTextView *TextBox::view() const
{
    // The cast holds because the constructor gives the base an ApprovedTextView; making another
    // widget there would break it.
    return static_cast<ApprovedTextView *>(edit());
}

TextBox *textBox(
    const QString &shown, const QString &whole, int maxHeight, bool wrap, QWidget *parent, qsizetype limit)
{
    return new TextBox(shown, whole, maxHeight, wrap, parent, limit);
}

TextBox *textBox(const QString &shown, std::function<QString()> whole, int maxHeight, bool wrap,
    QWidget *parent, qsizetype limit)
{
    return new TextBox(shown, std::move(whole), maxHeight, wrap, parent, limit);
}

QPushButton *button(const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setAutoDefault(false);
    b->setDefault(false);
    compact(b);
    return b;
}

// Setting the style sheet replaces one the button already has, so further styling has to include
// these rules.
void compact(QPushButton *button)
{
    button->setMinimumWidth(0);
    button->setStyleSheet(QStringLiteral("QPushButton { padding: 3px 10px; }"));
}

void everySecond(
    Clock &clock, QObject *owner, std::unique_ptr<Clock::Timer> &timer, std::function<void()> tick)
{
    // The callback holds `timer` by reference, and that member dies with the owner, so the guard
    // is tested before anything of the owner is touched. `clock` has no such guard and must
    // outlive the wait.
    QPointer guard(owner);
    // Each wait fires once and the next is started after the tick, so ticks drift a little beyond
    // a second apart. A countdown should read the clock, not count ticks.
    timer = clock.startTimer(std::chrono::seconds(1), [&clock, guard, &timer, tick] {
        if (!guard)
            return;
        tick();
        // Restarted from outside the firing timer's own call.
        QMetaObject::invokeMethod(
            guard.data(),
            [&clock, guard, &timer, tick] {
                if (guard)
                    everySecond(clock, guard.data(), timer, tick);
            },
            Qt::QueuedConnection);
    });
}

} // namespace Pelorin::ApprovalViewKit
