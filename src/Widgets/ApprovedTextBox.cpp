/*
 * Puts a bounded start of a value into a read-only editor that the box takes over, and can add a
 * row with the count of characters shown and a button for the whole value. shownPart() does the
 * cutting and depends on no widget, while the constructor only lays out its result.
 */
#include "Widgets/ApprovedTextBox.h"

#include "Shared/OutsideText.h"
#include "Widgets/CommandConfirmation.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace Pelorin {

QString ApprovedTextBox::shownPart(QStringView shown, qsizetype limit)
{
    if (shown.size() <= limit)
        return shown.toString();
    QString part = OutsideText::shownPart(shown, limit + 1, limit + 2);
    part.chop(1); // its "…"
    // The end of the run order the cut closed stays last, before the "…".
    qsizetype kept = part.size();
    // The closing marks are set aside because dropping a broken code below removes everything
    // after its "⟨", and them with it. A part "ab⟨U+20" has no "⟩" after index 2, so it becomes
    // "ab", then the marks, then "…".
    while (kept > 0 && part[kept - 1] == OutsideText::runOrderEnd)
        --kept;
    const QString closed = part.sliced(kept);
    part.truncate(kept);
    // A code cut short would be no code: it goes whole or not at all.
    const qsizetype open = part.lastIndexOf(u'⟨');
    if (open >= 0 && part.indexOf(u'⟩', open) < 0)
        part.truncate(open);
    return part + closed + u'…';
}

ApprovedTextBox::ApprovedTextBox(QPlainTextEdit *edit, const QString &shown, std::function<QString()> whole,
    QWidget *parent, qsizetype limit)
    : QWidget(parent)
    , m_edit(edit)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_edit->setReadOnly(true);
    // Must follow setReadOnly(), which sets interaction flags of its own and would drop selection
    // by keyboard.
    m_edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    const QString part = shownPart(shown, limit);
    m_edit->setPlainText(part);
    ApprovedTextView::showLeftToRight(m_edit);
    column->addWidget(m_edit);
    if (part.size() == shown.size())
        return;
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    const QLocale numbers(QLocale::English);
    // The "…" at the end is not counted, hence the minus one.
    m_shortened = new QLabel(
        tr("Shortened: the first %1 characters are shown.").arg(numbers.toString(qlonglong(part.size() - 1))),
        this);
    m_shortened->setTextFormat(Qt::PlainText);
    m_shortened->setWordWrap(true);
    m_shortened->setStyleSheet(
        QStringLiteral("QLabel { color: palette(placeholder-text); font-size: 11px; }"));
    // Never default: Return in the question answers nothing here.
    m_copyAll = new QPushButton(tr("Copy All"), this);
    m_copyAll->setAutoDefault(false);
    m_copyAll->setDefault(false);
    // The button's connection owns `whole`, which runs at each click and not before.
    connect(m_copyAll, &QPushButton::clicked, this, [whole = std::move(whole)] {
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(whole());
    });
    row->addWidget(m_shortened, 1);
    row->addWidget(m_copyAll, 0, Qt::AlignTop);
    column->addLayout(row);
}

} // namespace Pelorin
