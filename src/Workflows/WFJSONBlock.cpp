#include "WFJSONBlock.h"

#include "Shared/OutsideText.h"
#include "Widgets/CommandConfirmation.h"
#include "Widgets/Icons.h"
#include "Widgets/Pointer.h"
#include "Widgets/StoredTextEdit.h"
#include "Widgets/Theme.h"
#include "WorkflowJSON.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pelorin {

WFJSONBlock::WFJSONBlock(const JSONValue &value, int maxHeight, QWidget *parent)
    : QWidget(parent)
    , m_maxHeight(maxHeight)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_text = new QPlainTextEdit(this);
    m_text->setReadOnly(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setBackgroundVisible(false);
    m_text->viewport()->setAutoFillBackground(false);
    m_text->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    m_text->document()->setDocumentMargin(8);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(font().pointSizeF() * 0.85);
    m_text->setFont(mono);
    m_text->setMaximumHeight(maxHeight);
    layout->addWidget(m_text);

    m_copy = new QToolButton(this);
    m_copy->setIcon(Icons::get(QStringLiteral("doc.on.doc")));
    m_copy->setToolTip(QStringLiteral("Copy JSON"));
    m_copy->setAccessibleName(QStringLiteral("Copy JSON"));
    m_copy->setAutoRaise(true);
    setPointer(m_copy);
    connect(m_copy, &QToolButton::clicked, this, [this] {
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(text());
    });
    setValue(value);
}

void WFJSONBlock::setValue(const JSONValue &value)
{
    m_json = wfPrettyText(value);
    // Its start, bounded (a megabyte's value laid out unwrapped held the window), shown as the one
    // formatter shows outside text (an approval's plan among them); copied whole.
    setShownText(m_text,
        CommandConfirmation::shownText(
            OutsideText::shownPart(m_json, OutsideText::detailLimit, OutsideText::detailLines)));
    // As tall as the text, up to the limit; past it the block scrolls.
    const int lines = m_text->document()->blockCount();
    const int height = lines * m_text->fontMetrics().lineSpacing() + 2 * 8 + 4;
    m_text->setFixedHeight(std::min(height, m_maxHeight));
}

QString WFJSONBlock::text() const
{
    // Not the view's text: it holds no-break spaces as spaces and line and paragraph
    // separators as line feeds.
    return m_json;
}

void WFJSONBlock::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::withAlpha(Theme::quaternaryFill(), 0.35));
    p.drawRoundedRect(QRectF(rect()), 6, 6);
}

void WFJSONBlock::resizeEvent(QResizeEvent *)
{
    const QSize hint = m_copy->sizeHint();
    m_copy->setGeometry(width() - hint.width() - 6, 6, hint.width(), hint.height());
    m_copy->raise();
}

} // namespace Pelorin

#include "moc_WFJSONBlock.cpp"
