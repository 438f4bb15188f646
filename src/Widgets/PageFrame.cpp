/*
 * Builds a page's header row over a single body, and the scroll areas such bodies use. The header
 * comes from pageHeader(), which also hands back the title and subtitle labels that the setters
 * fill later. The body is one slot: column() fills it with a scroll area made on demand, through
 * the same setBody() that callers use, so whichever comes later replaces the earlier. A click on
 * the back button goes through the edit guard, if there is one, before backRequested is emitted.
 */
#include "Widgets/PageFrame.h"

#include "Shared/EditGuard.h"

#include "Widgets/Icons.h"
#include "Widgets/PageHeader.h"
#include "Widgets/Pointer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace Pelorin {

namespace {

// The content of a leastHeightColumn: as tall as its pieces' least heights at a width.
class LeastHeightContent : public QWidget
{
public:
    bool hasHeightForWidth() const override { return true; }
    // Adds up the pieces the way the column stacks them, but with least heights in place of
    // preferred ones. With no margins and a spacing of 10, a table of minimum height 80 and a
    // label that wraps to 40 at this width give 80 + 40 + 10 = 130.
    int heightForWidth(int width) const override
    {
        const QLayout *column = layout();
        if (!column)
            return minimumSizeHint().height();
        const QMargins margins = column->contentsMargins();
        const int inner = width - margins.left() - margins.right();
        int height = margins.top() + margins.bottom();
        int pieces = 0;
        for (int i = 0; i < column->count(); ++i) {
            QLayoutItem *item = column->itemAt(i);
            // A hidden piece takes no height, and no spacing either.
            if (item->isEmpty())
                continue;
            const int least = item->minimumSize().height();
            height += item->hasHeightForWidth() ? std::max(least, item->heightForWidth(inner)) : least;
            ++pieces;
        }
        // spacing() can be -1, and a column with nothing visible has no gaps: both are held at 0.
        return height + std::max(0, column->spacing()) * std::max(0, pieces - 1);
    }
};

} // namespace

bool PageScrollArea::focusNextPrevChild(bool next)
{
    // Called by Qt with the focus still on a control that was just disabled or hidden.
    const QWidget *from = focusWidget();
    // QScrollArea's version scrolls to the newly focused control, QWidget's only moves the focus.
    // The isVisible() test also catches a control whose parent was hidden.
    if (from && (!from->isEnabled() || from->isHidden() || !from->isVisible()))
        return QWidget::focusNextPrevChild(next);
    return QScrollArea::focusNextPrevChild(next);
}

QScrollArea *scrollingColumn(QVBoxLayout *&column, int spacing)
{
    auto *content = new QWidget;
    column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(spacing);
    auto *scroll = new PageScrollArea;
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    return scroll;
}

QScrollArea *leastHeightColumn(QVBoxLayout *&column)
{
    auto *content = new LeastHeightContent;
    column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *scroll = new PageScrollArea;
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    return scroll;
}

PageFrame::PageFrame(const ShownText &title, std::initializer_list<QWidget *> controls, QWidget *parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
    , m_back(new QToolButton)
{
    QHBoxLayout *header = pageHeader(title, m_subtitle, controls, &m_title);
    m_subtitle->hide();
    m_back->setObjectName(QStringLiteral("back"));
    m_back->setIcon(Icons::get(QStringLiteral("chevron.left")));
    m_back->setToolTip(tr("Back"));
    m_back->setAutoRaise(true);
    m_back->hide();
    setPointer(m_back);
    connect(m_back, &QToolButton::clicked, this, [this] {
        // Back drops the page the frame heads: its unsaved edits (its popovers' too) ask first.
        EditGuard *edits = EditGuard::of(this);
        // Looked up at each click, as the frame may be placed in its page after construction.
        const QObject *page = parentWidget() ? parentWidget() : this;
        // The callback may outlive the frame, so it holds a guarded pointer and then does nothing.
        QPointer self(this);
        const auto back = [self] {
            if (self)
                Q_EMIT self->backRequested();
        };
        if (edits)
            edits->leave(EditGuard::Scope::within(page), back);
        else
            back();
    });
    header->insertWidget(0, m_back);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addLayout(header);
}

void PageFrame::setTitle(const ShownText &title)
{
    setHeaderText(m_title, title);
}

void PageFrame::setSubtitle(const ShownText &subtitle)
{
    setHeaderText(m_subtitle, subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
}

void PageFrame::setBackVisible(bool visible)
{
    m_back->setVisible(visible);
}

// Later calls return the same layout until setBody() replaces it. A first call after setBody()
// deletes the body set there.
QVBoxLayout *PageFrame::column()
{
    if (m_column)
        return m_column;
    QVBoxLayout *column = nullptr;
    QScrollArea *scroll = scrollingColumn(column);
    setBody(scroll);
    m_scroll = scroll;
    m_column = column;
    return m_column;
}

// Deletes the previous body with everything in it. If that was the scrolling column, its two
// pointers are cleared too, so column() builds a new one instead of returning a deleted layout.
void PageFrame::setBody(QWidget *body)
{
    if (m_body && m_body != body) {
        m_layout->removeWidget(m_body);
        delete m_body;
        if (m_body == m_scroll) {
            m_scroll = nullptr;
            m_column = nullptr;
        }
    }
    m_body = body;
    m_layout->addWidget(body, 1);
}

} // namespace Pelorin

#include "moc_PageFrame.cpp"
