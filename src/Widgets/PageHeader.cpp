/*
 * Builds the header row of a page and the split layout under it. pageHeader() makes the two labels
 * and passes them through headerRow(), which wraps the controls in one box and gives titles and
 * box to a HeaderLayout. That layout decides by width whether the two sit side by side or stacked,
 * and its height for a width follows the same test as its placement, so the space asked for
 * matches the space used. Header texts go through showHeader(), which shortens long ones.
 */
#include "Widgets/PageHeader.h"

#include "Shared/Outside.h"
#include "Shared/OutsideText.h"
#include "Widgets/FitSplitter.h"
#include "Widgets/FlowLayout.h"
#include "Widgets/Labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>

namespace Pelorin {

// Scales the point size, so the font passed in must be sized in points: 12 becomes 15.
QFont pageTitleFont(QFont body)
{
    body.setPointSizeF(body.pointSizeF() * 1.25);
    body.setWeight(QFont::DemiBold);
    return body;
}

namespace {

// The titles beside the controls while both fit at their one-line widths; otherwise the controls
// take a row of their own under the titles, so the subtitle is given the whole width instead of
// wrapping in a sliver beside three rows of controls.
class HeaderLayout : public QLayout
{
public:
    // Both items may be absent: controls can be null from the start, and takeAt() can remove
    // either one.
    HeaderLayout(QLayout *titles, QWidget *controls, Qt::Alignment controlsAlignment = {})
    {
        setContentsMargins(0, 0, 0, 0);
        addChildLayout(titles);
        m_titles = titles;
        if (controls) {
            addChildWidget(controls);
            m_controls = new QWidgetItemV2(controls);
            m_controls->setAlignment(controlsAlignment);
        }
    }
    // A layout owns its items, so both are deleted here. For the controls that is only the item;
    // the widget belongs to its parent widget.
    ~HeaderLayout() override
    {
        delete m_titles;
        delete m_controls;
    }

    void addItem(QLayoutItem *) override { Q_ASSERT_X(false, "HeaderLayout", "has its two items"); }
    int count() const override { return int(items().size()); }
    // Gives null past the end, which is how Qt's walks over a layout know to stop. Once the titles
    // are taken, the controls move to index 0.
    QLayoutItem *itemAt(int index) const override { return items().value(index); }
    // The caller owns what it takes; clearing the member keeps the destructor from deleting it
    // again.
    QLayoutItem *takeAt(int index) override
    {
        QLayoutItem *item = itemAt(index);
        if (item == m_titles)
            m_titles = nullptr;
        else if (item == m_controls)
            m_controls = nullptr;
        return item;
    }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }

    int heightForWidth(int width) const override
    {
        if (!controlsWidth())
            return titlesHeight(width);
        // With titles 200 wide and controls 300, side by side needs 200 + 12 + 300 = 512. At 600
        // it fits and the titles are measured at 600 - 300 - 12 = 288; at 500 both are measured at
        // the full 500, with rowGap between them.
        if (sideBySide(width))
            return std::max(titlesHeight(width - controlsWidth() - gap), controlsHeight(controlsWidth()));
        return titlesHeight(width) + rowGap + controlsHeight(width);
    }
    QSize sizeHint() const override
    {
        const QSize titles = m_titles ? m_titles->sizeHint() : QSize(0, 0);
        const int controls = controlsWidth();
        if (!controls)
            return titles;
        // Exactly the width sideBySide() asks for, so at its preferred size the header is on one
        // row.
        return { titles.width() + gap + controls, std::max(titles.height(), controlsHeight(controls)) };
    }
    // The two can be stacked, so the wider one sets the least width, not their sum. The height
    // here is the titles' alone; the controls' share comes through heightForWidth().
    QSize minimumSize() const override
    {
        QSize size = m_titles ? m_titles->minimumSize() : QSize(0, 0);
        if (controlsWidth())
            size.setWidth(std::max(size.width(), m_controls->minimumSize().width()));
        return size;
    }

    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        const int controls = controlsWidth();
        if (!controls) {
            if (m_titles)
                m_titles->setGeometry(rect);
            return;
        }
        const auto placeTitles = [&](int width) {
            if (m_titles)
                m_titles->setGeometry(QRect(rect.left(), rect.top(), width, titlesHeight(width)));
        };
        if (sideBySide(rect.width())) {
            placeTitles(rect.width() - controls - gap);
            // QRect::right() is the last pixel inside, hence the + 1: in a rect from 0 and 600
            // wide, controls of 300 start at 599 - 300 + 1 = 300.
            m_controls->setGeometry(
                QRect(rect.right() - controls + 1, rect.top(), controls, controlsHeight(controls)));
            return;
        }
        const int titles = titlesHeight(rect.width());
        placeTitles(rect.width());
        m_controls->setGeometry(
            QRect(rect.left(), rect.top() + titles + rowGap, rect.width(), controlsHeight(rect.width())));
    }

private:
    static constexpr int gap = 12;
    static constexpr int rowGap = 6;

    QList<QLayoutItem *> items() const
    {
        QList<QLayoutItem *> list;
        for (QLayoutItem *item : { m_titles, m_controls })
            if (item)
                list.append(item);
        return list;
    }

    // The controls' width on one row; 0 when there are none to show.
    int controlsWidth() const
    {
        // A hidden controls widget makes its item empty, and the titles then get the whole width
        // without a gap.
        return m_controls && !m_controls->isEmpty() ? m_controls->sizeHint().width() : 0;
    }
    // Call only when controlsWidth() is not 0: m_controls is used here without a null check.
    int controlsHeight(int width) const
    {
        return m_controls->hasHeightForWidth() ? m_controls->heightForWidth(width)
                                               : m_controls->sizeHint().height();
    }
    int titlesHeight(int width) const
    {
        if (!m_titles)
            return 0;
        return m_titles->hasHeightForWidth() ? m_titles->heightForWidth(width)
                                             : m_titles->sizeHint().height();
    }
    bool sideBySide(int width) const
    {
        const int titles = m_titles ? m_titles->sizeHint().width() : 0;
        return titles + gap + controlsWidth() <= width;
    }

    QLayoutItem *m_titles = nullptr;
    QLayoutItem *m_controls = nullptr;
};

} // namespace

namespace {

void showHeader(QLabel *label, const QString &text)
{
    const QString shown = OutsideText::shownPart(text);
    label->setText(shown);
    // Set in both cases, so that a short text also clears the tooltip of a longer one before it.
    label->setToolTip(shown == text ? QString() : OutsideText::toolTip(text));
}

} // namespace

void setHeaderText(QLabel *label, const ShownText &text)
{
    showHeader(label, text);
}

void setHeaderText(QLabel *label, const Outside &text)
{
    showHeader(label, text.wire());
}

QHBoxLayout *pageHeader(
    const ShownText &title, QLabel *&subtitle, std::initializer_list<QWidget *> controls, QLabel **titleOut)
{
    // One line that ends in "…" where the page is narrower than the title (a narrowing sidebar, a
    // long name), instead of being cut mid-letter at the page's edge.
    auto *titleLabel = new ElidedLabel;
    titleLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setHeaderText(titleLabel, title);
    titleLabel->setObjectName(QStringLiteral("pageTitle"));
    titleLabel->setFont(pageTitleFont(titleLabel->font()));
    if (titleOut)
        *titleOut = titleLabel;
    // Replaces whatever pointer the caller passed in. The label starts without text; filling it is
    // left to the caller.
    subtitle = new WrappingLabel;
    subtitle->setObjectName(QStringLiteral("subtitle"));
    subtitle->setForegroundRole(QPalette::PlaceholderText);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addWidget(titleLabel);
    titles->addWidget(subtitle);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(12, 8, 12, 8);
    // The stretch gives the row all the width left in the bar, also after PageFrame inserts its
    // back button before it.
    bar->addLayout(headerRow(titles, controls), 1);
    return bar;
}

QLayout *headerRow(QLayout *titles, std::initializer_list<QWidget *> controls)
{
    // Controls that do not fit on one row wrap, each keeping its width: a search field's text and
    // a chosen range stay readable.
    QWidget *box = nullptr;
    // Without controls the box stays null and the header is the titles alone, with no empty widget
    // beside them.
    if (controls.size() > 0) {
        box = new QWidget;
        box->setObjectName(QStringLiteral("pageControls"));
        auto *flow = new FlowLayout(box, Flow::Style { .spacing = 6 });
        for (QWidget *control : controls)
            flow->addWidget(control);
    }
    return new HeaderLayout(titles, box);
}

QLayout *headerRow(QLayout *titles, QWidget *control)
{
    // The alignment matters when stacked: the control keeps its preferred width at the left, where
    // the box of the other headerRow(), which has none, is stretched over the whole row.
    return new HeaderLayout(titles, control, Qt::AlignLeft | Qt::AlignTop);
}

void pageWithSplit(QWidget *page, QHBoxLayout *header, QWidget *list, QWidget *detail, int listWidth)
{
    auto *split = new FitSplitter;
    split->addWidget(list);
    split->addWidget(detail);
    // Only the detail, at index 1, has a stretch factor, so it takes the extra width when the
    // window grows. The index relies on the order of the addWidget() calls above.
    split->setStretchFactor(1, 1);
    split->setSizes({ listWidth, 800 });
    split->setChildrenCollapsible(false);

    // Installs the page's layout, so the page must not have one yet.
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addWidget(split, 1);
}

} // namespace Pelorin
