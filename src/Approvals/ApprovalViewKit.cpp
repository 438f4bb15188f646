#include "Approvals/ApprovalViewKit.h"

#include <QPointer>

#include <QFontDatabase>
#include <QFontMetrics>
#include <QHash>

namespace Pelorin::ApprovalViewKit {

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
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    if (!style.isEmpty())
        l->setStyleSheet(QStringLiteral("QLabel { %1 }").arg(style));
    return l;
}

QPlainTextEdit *textBox(const QString &text, int maxHeight, bool wrap, QWidget *parent)
{
    auto *box = new QPlainTextEdit(parent);
    box->setReadOnly(true);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    box->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    box->setStyleSheet(QStringLiteral("QPlainTextEdit { background: rgba(127,127,127,0.08); border: none; "
                                      "border-radius: 6px; padding: 8px; }"));
    box->setPlainText(text);
    // Height from the content, up to the cap; a long text scrolls inside.
    const QFontMetrics metrics(box->font());
    const int lines = int(std::min<qsizetype>(text.count(u'\n') + 1, 40));
    box->setFixedHeight(std::min(maxHeight, lines * metrics.lineSpacing() + 24));
    return box;
}

QPushButton *button(const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setAutoDefault(false);
    b->setMinimumWidth(0);
    b->setStyleSheet(QStringLiteral("QPushButton { padding: 3px 10px; }"));
    b->setDefault(false);
    return b;
}

void everySecond(
    Clock &clock, QObject *owner, std::unique_ptr<Clock::Timer> &timer, std::function<void()> tick)
{
    QPointer guard(owner);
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
