/*
 * Builds the shared parts of the cloud analytics pages: tables, tiles, labels, chart cards, the
 * page body and the pages a route opens. A table takes its extra look from model roles: cloudTable
 * installs the delegate, which reads colour, dot and badge for each cell as it paints. A page body
 * is made once by cloudPageBody and then switched by CloudPageBody::show, which sends an error to
 * both the failure view and the banner. Named colours go through cloudColor, so the secondary one
 * is the same in cells and tiles.
 */
#include "Cloud/CloudAnalyticsKit.h"

#include "Cloud/CloudViewKit.h"

#include "AppModel/ErrorRoute.h"
#include "Cloud/CloudPageFactories.h"
#include "Cloud/ErrorDetailView.h"

#include "Charts/ChartCard.h"
#include "Charts/ChartPalette.h"
#include "Charts/StaleFigures.h"
#include "Charts/TimeChart.h"
#include "Shared/NavPath.h"
#include "Shared/OutsideText.h"
#include "Widgets/Cards.h"
#include "Widgets/EditSheet.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/PageFrame.h"
#include "Widgets/Pointer.h"
#include "Widgets/SegmentedControl.h"
#include "Widgets/Theme.h"
#include "Widgets/TileGrid.h"

#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pelorin {

// The stretches above and below keep the group in the middle of the page. The button stays hidden
// until setAction gives it something to run.
CloudUnavailable::CloudUnavailable(const ShownText &title, const QString &symbol, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->addStretch(1);
    auto *icon = new QLabel;
    icon->setPixmap(Icons::get(symbol).pixmap(40, 40));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    m_title = textLabel(title, 1.3, QFont::DemiBold);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    layout->addWidget(m_title);
    // The reason is the cloud's: a long unbroken one wraps anywhere, and a megabyte shows its start.
    m_message = new OutsideTextLabel;
    m_message->setAlignment(Qt::AlignCenter);
    inScheme(m_message, [](QLabel *label) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Theme::secondaryLabel());
        label->setPalette(palette);
    });
    layout->addWidget(m_message);
    m_action = new QPushButton;
    m_action->hide();
    // The click reads m_run when it happens, so setAction can replace the action without
    // connecting again.
    connect(m_action, &QPushButton::clicked, this, [this] {
        if (m_run)
            m_run();
    });
    layout->addWidget(m_action, 0, Qt::AlignCenter);
    layout->addStretch(1);
}

void CloudUnavailable::setMessage(const ShownText &message)
{
    // A failure's message may hold the cloud's own words: bounded already as it was made.
    m_message->setOutsideText(message);
    // An empty message hides the label, so it takes no room between the title and the button.
    m_message->setVisible(!message.isEmpty());
}

QString CloudUnavailable::message() const
{
    return m_message->outsideText();
}

void CloudUnavailable::setAction(const QString &text, std::function<void()> action)
{
    m_action->setText(text);
    m_run = std::move(action);
    m_action->setVisible(bool(m_run));
}

// Runs for plain cells through the base class's painting and for dotted or badged ones through
// paint below, so both get the same colour. The highlighted text colour is set too, or a selected
// row would lose its named colour.
void CloudCellDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QVariant color = index.data(cloudColorRole);
    if (color.isValid()) {
        const QColor resolved = cloudColor(NamedColor(color.toInt()));
        option->palette.setColor(QPalette::Text, resolved);
        option->palette.setColor(QPalette::HighlightedText, resolved);
    }
}

void CloudCellDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QVariant dot = index.data(cloudDotRole);
    const QStringList badge = index.data(cloudBadgeRole).toStringList();
    // A badge is exactly two strings, its text and its colour's number; a list of another length
    // is ignored. A cell with neither dot nor badge is left to the standard painting.
    if (!dot.isValid() && badge.size() != 2) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // A cell shows the beginning of a long outside text: eliding a whole log shaped all of it.
    const QString text = OutsideText::shownPart(opt.text);
    // With its text emptied, the style draws only the rest of the cell, such as its background and
    // selection. The text follows by hand, since it has to make room for the dot; left in, it
    // would be drawn twice.
    opt.text.clear();
    opt.widget->style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    QRect rect = opt.rect.adjusted(6, 0, -6, 0);
    // The view uses one painter for many cells: without the save and restore, this cell's pen,
    // brush and font would carry over to the next.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (dot.isValid()) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(ChartPalette::fromHex(dot.toString()));
        // The dot is 8 wide and starts 4 above the middle, which centres it on the row. The text
        // then moves 14 to the right: the dot and a gap of 6.
        painter->drawEllipse(QRectF(rect.left(), rect.center().y() - 4, 8, 8));
        rect.setLeft(rect.left() + 14);
    }
    painter->setFont(opt.font);
    painter->setPen(opt.palette.color(QPalette::Text));
    const QString shown = opt.fontMetrics.elidedText(text, Qt::ElideRight, rect.width());
    painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, shown);
    if (badge.size() == 2) {
        // Measured on the elided text, as that is what was drawn: text 50 wide puts the badge at
        // 54. Without text the badge starts at the left edge, or just after the dot.
        const int offset = text.isEmpty() ? 0 : opt.fontMetrics.horizontalAdvance(shown) + 4;
        QFont small = opt.font;
        small.setPointSizeF(small.pointSizeF() * 0.85);
        painter->setFont(small);
        painter->setPen(cloudColor(NamedColor(badge.at(1).toInt())));
        painter->drawText(rect.adjusted(offset, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, badge.at(0));
    }
    painter->restore();
}

QTableView *cloudTable(QAbstractItemModel *model, const QList<int> &widths, bool sortable,
    std::optional<std::pair<int, Qt::SortOrder>> indicator, QWidget *parent)
{
    auto *view = new QTableView(parent);
    view->setModel(model);
    // A view does not own its delegate or its model. The delegate gets the view as parent and goes
    // with it; the model must be kept alive by the caller.
    view->setItemDelegate(new CloudCellDelegate(view));
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(30);
    view->setShowGrid(false);
    view->setAlternatingRowColors(true);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setWordWrap(false);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setTextElideMode(Qt::ElideMiddle);
    // Before sorting is on: turning it on sorts by the indicator at once.
    if (indicator)
        view->horizontalHeader()->setSortIndicator(indicator->first, indicator->second);
    else
        view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    view->setSortingEnabled(sortable);
    view->horizontalHeader()->setSectionsClickable(sortable);
    view->horizontalHeader()->setHighlightSections(false);
    // Otherwise the last column would take the spare width meant for the columns gathered below.
    view->horizontalHeader()->setStretchLastSection(false);
    QList<int> stretching;
    for (int i = 0; i < widths.size(); ++i) {
        if (widths.at(i) > 0) {
            view->horizontalHeader()->setSectionResizeMode(i, QHeaderView::Interactive);
            view->setColumnWidth(i, widths.at(i));
        } else {
            stretching.append(i);
        }
    }
    // Widths of 0, 120, 80 leave column 0 to stretch and set the other two. Widths of 100, 120
    // name no stretching column, so column 0 stretches in spite of its 100. An empty list
    // stretches nothing.
    if (stretching.isEmpty() && !widths.isEmpty())
        stretching.append(0);
    shareTableColumns(view, stretching);
    return view;
}

QWidget *cloudTiles(const QList<InsightsText::Tile> &tiles)
{
    auto *box = new QWidget;
    auto *grid = new TileGridLayout(170, 12, box);
    grid->setContentsMargins(0, 0, 0, 0);
    for (const InsightsText::Tile &tile : tiles) {
        StatTile::Content content;
        // A tile holds our labels and our figures only.
        content.title = ShownText::ours(tile.title);
        content.value = ShownText::ours(tile.value);
        content.detail = ShownText::ours(tile.detail.text);
        // Handed over as a function, so the colour is looked up when the tile asks for it. The
        // named colour is copied into it because `tile` refers to the list, which may be gone by
        // then.
        content.detailColor = [color = tile.detail.color] { return cloudColor(color); };
        content.symbol = tile.symbol;
        grid->addWidget(new StatTile(std::move(content)));
    }
    return box;
}

QColor cloudColor(NamedColor color)
{
    return color == NamedColor::Secondary ? Theme::secondaryLabel() : Theme::color(color);
}

QLabel *cloudCaption(const ShownText &text, std::optional<NamedColor> color)
{
    QLabel *label = textLabel(text, 0.85);
    label->setWordWrap(true);
    tintLabel(label, color);
    return label;
}

QLabel *cloudCallout(const ShownText &text, std::optional<NamedColor> color)
{
    // A 13 point body gives 12 points; other body sizes keep the same ratio.
    QLabel *label = textLabel(text, 12.0 / 13.0);
    label->setWordWrap(true);
    tintLabel(label, color);
    return label;
}

} // namespace Pelorin

namespace Pelorin {

QFont cloudMono(const QFont &body, double scale, QFont::Weight weight)
{
    // Only the family comes from the system's fixed font. The size follows the body, so a 13 point
    // body at 0.85 gives 11.05 whatever size the system font has.
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(body.pointSizeF() * scale);
    mono.setWeight(weight);
    return mono;
}

QToolButton *cloudToolButton(const QString &text, const QString &symbol, const QString &toolTip)
{
    auto *button = new QToolButton;
    button->setText(text);
    button->setIcon(Icons::get(symbol));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setToolTip(toolTip.isEmpty() ? text : toolTip);
    setPointer(button);
    return button;
}

} // namespace Pelorin

namespace Pelorin {

// Meant to be called once for a page: a second call would connect the back button again, and one
// click would then pop two pages. A null page passes through, so a factory's result needs no check
// first.
QWidget *cloudPushedPage(QWidget *page, NavPath &path)
{
    if (!page)
        return nullptr;
    // Looks among the page's descendants; a page without a frame is returned as it is, with no
    // back button.
    if (auto *frame = page->findChild<PageFrame *>()) {
        frame->setBackVisible(true);
        QObject::connect(frame, &PageFrame::backRequested, &path, [path = &path] { path->pop(); });
    }
    return page;
}

QWidget *cloudAnalyticsPage(
    const QVariant &route, NavPath &path, AppModel &app, const CloudPageFactories &factories)
{
    // The exact type is compared rather than whether the value converts: a number also converts to
    // a string and would be opened as an app id.
    if (route.metaType() == QMetaType::fromType<ErrorRoute>())
        return cloudPushedPage(new ErrorDetailView(app, route.value<ErrorRoute>().id), path);
    if (route.metaType() == QMetaType::fromType<QString>() && factories.appPage)
        return cloudPushedPage(factories.appPage(route.toString(), path), path);
    return nullptr;
}

} // namespace Pelorin

namespace Pelorin {

namespace {

class CloudFlexibleCard final : public ChartCard
{
public:
    using ChartCard::ChartCard;
    QSize sizeHint() const override
    {
        // Cards side by side all ask for at least 4096, so their titles and contents no longer
        // decide who gets more width, and the layout shrinks them alike. With their own hints, a
        // card asking for 300 beside one asking for 500 would come out narrower. The height stays
        // the card's own.
        return { std::max(ChartCard::sizeHint().width(), 4096), ChartCard::sizeHint().height() };
    }
};

} // namespace

QWidget *cloudChartCard(const QString &title, const QString &subtitle, QWidget *trailing, QWidget *content)
{
    return new CloudFlexibleCard(title, subtitle, trailing, content);
}

TimeChart *cloudTimeChart(TimeChartInputs inputs)
{
    auto *chart = new TimeChart;
    chart->setInputs(std::move(inputs));
    return chart;
}

} // namespace Pelorin

namespace Pelorin {

CloudPageBody cloudPageBody(
    const ShownText &failureTitle, const QString &source, std::function<void()> refresh)
{
    CloudPageBody body;
    body.states = new QStackedWidget;
    auto *busyPage = new QWidget;
    auto *busyLayout = new QVBoxLayout(busyPage);
    busyLayout->addWidget(new BusyIndicator(32), 0, Qt::AlignCenter);
    // Must be added first: CloudPageBody::show reaches the spinner by index 0, and the other two
    // pages by pointer.
    body.states->addWidget(busyPage);
    body.unavailable = new CloudUnavailable(failureTitle, QStringLiteral("exclamationmark.triangle"));
    // Copied here and moved into the banner below; moving it here would leave the banner's retry
    // empty.
    body.unavailable->setAction(QObject::tr("Try Again"), refresh);
    body.states->addWidget(body.unavailable);
    auto *column = new QWidget;
    body.column = new QVBoxLayout(column);
    body.column->setContentsMargins(20, 20, 20, 20);
    body.column->setSpacing(16);
    body.banner = new ErrorBanner(source);
    body.banner->setRetry(std::move(refresh));
    body.column->addWidget(body.banner);
    // Keeps a short page at the top. A page's own sections must be inserted before this stretch,
    // as ones appended after it would sit at the bottom.
    body.column->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(column);
    body.content = scroll;
    body.states->addWidget(body.content);
    // The stack has no parent yet, so the caller must place it in its page. The other pointers are
    // to widgets inside it and last only as long as it does.
    return body;
}

void CloudPageBody::show(bool hasData, const std::optional<ShownText> &error) const
{
    // Over the figures of an earlier load, the failure says they are stale.
    banner->setMessage(error && hasData ? OutsideText::lines({ *error, ShownText::ours(StaleFigures::all()) })
                                        : error.value_or(ShownText()));
    // The banner lies inside the scrolling content, so without data it is not seen even when set
    // visible; the failure view carries the message then.
    banner->setVisible(error.has_value());
    unavailable->setMessage(error.value_or(ShownText()));
    if (hasData)
        states->setCurrentWidget(content);
    else if (error)
        states->setCurrentWidget(unavailable);
    else
        states->setCurrentIndex(0);
}

SegmentedControl *cloudRangeControl(const QStringList &options, std::function<void(int)> chosen)
{
    auto *control = new SegmentedControl;
    markNotAnEdit(control); // what is shown, not what is saved
    control->setOptions(options);
    control->setAccessibleName(QObject::tr("Range"));
    QObject::connect(control, &SegmentedControl::activated, control, std::move(chosen));
    return control;
}

} // namespace Pelorin

#include "moc_CloudAnalyticsKit.cpp"
