#pragma once
// The pieces the cloud analytics pages share: the full-page unavailable view with "Try Again", the
// tile grid of statistic tiles, the table set-up over a CloudTableModel (column widths, colours,
// fixed height) and a few label styles.
#include "Cloud/CloudTableModel.h"
#include "Cloud/InsightsText.h"
#include "Widgets/TableColumns.h"

#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QToolButton;

namespace Pelorin {

// The page's failed first load: a symbol, the title, the message and "Try Again".
class OutsideTextLabel;

class CloudUnavailable : public QWidget
{
    Q_OBJECT
public:
    CloudUnavailable(const ShownText &title, const QString &symbol, QWidget *parent = nullptr);
    void setMessage(const ShownText &message);
    QString message() const;
    QLabel *titleLabel() const { return m_title; }
    QPushButton *actionButton() const { return m_action; }
    // The action's text ("Try Again"); no action hides the button.
    void setAction(const QString &text, std::function<void()> action);

private:
    QLabel *m_title;
    OutsideTextLabel *m_message;
    QPushButton *m_action;
    std::function<void()> m_run;
};

// Draws a cell in the named colour of cloudColorRole, with the dot of cloudDotRole before its text
// and the badge of cloudBadgeRole after it.
class CloudCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

// A read-only table over `model`: no vertical header, fixed column widths from `widths` (0
// stretches; none at 0: the first column), header sorting when `sortable` starting from
// `indicator` (none: no column), the colour delegate. A stretching column keeps at least
// readableColumnWidth; short of room the table scrolls sideways.
QTableView *cloudTable(QAbstractItemModel *model, const QList<int> &widths, bool sortable,
    std::optional<std::pair<int, Qt::SortOrder>> indicator = std::nullopt, QWidget *parent = nullptr);
template<class Row>
QTableView *cloudTable(CloudTableModel<Row> *model, bool sortable, QWidget *parent = nullptr)
{
    QList<int> widths;
    for (const auto &column : model->columns())
        widths.append(column.width);
    std::optional<std::pair<int, Qt::SortOrder>> indicator;
    if (const auto &sort = model->currentSort())
        indicator = std::pair(sort->column, sort->order);
    return cloudTable(static_cast<QAbstractItemModel *>(model), widths, sortable, indicator, parent);
}

// Statistic tiles at least 170 wide, 12 apart.
QWidget *cloudTiles(const QList<InsightsText::Tile> &tiles);
// A plain-text label in the caption or callout size, in a named colour (none: the text colour).
QLabel *cloudCaption(const ShownText &text, std::optional<NamedColor> color = NamedColor::Secondary);
QLabel *cloudCallout(const ShownText &text, std::optional<NamedColor> color = NamedColor::Secondary);
// The secondary, tertiary colours of labels.
QColor cloudColor(NamedColor color);

} // namespace Pelorin

namespace Pelorin {
// The fixed-pitch font at `scale` of `body`'s size, of `weight`.
QFont cloudMono(const QFont &body, double scale = 0.85, QFont::Weight weight = QFont::Normal);
// A tool button with a symbol and its text beside it.
QToolButton *cloudToolButton(const QString &text, const QString &symbol, const QString &toolTip = {});
} // namespace Pelorin

namespace Pelorin {
class AppModel;
class NavPath;
struct CloudPageFactories;
// A page pushed on `path`: its frame shows the back button, which pops the path.
QWidget *cloudPushedPage(QWidget *page, NavPath &path);
// The page for a route pushed by an analytics page: an error's detail for an ErrorRoute, an app's
// page for its id; nothing for anything else.
QWidget *cloudAnalyticsPage(
    const QVariant &route, NavPath &path, AppModel &app, const CloudPageFactories &factories);
} // namespace Pelorin

namespace Pelorin {
struct TimeChartInputs;
class TimeChart;
// A chart card that shares a row equally with its neighbour; `chart` is set when given.
QWidget *cloudChartCard(const QString &title, const QString &subtitle, QWidget *trailing, QWidget *content);
TimeChart *cloudTimeChart(TimeChartInputs inputs);
} // namespace Pelorin

class QStackedWidget;
class QVBoxLayout;

namespace Pelorin {
class ErrorBanner;
class SegmentedControl;

// The body of a cloud analytics page: a spinner before the first data, the failed first load with
// "Try Again", and the loaded scrolling column (margins 20, spacing 16) that opens with the banner
// of a later failure, its Retry the page's refresh.
struct CloudPageBody
{
    QStackedWidget *states;
    CloudUnavailable *unavailable;
    QWidget *content;
    QVBoxLayout *column;
    ErrorBanner *banner;
    // The content with data (the banner shows `error` over it, and that what shows is from an
    // earlier load), else the failure, else the spinner.
    void show(bool hasData, const std::optional<ShownText> &error) const;
};
CloudPageBody cloudPageBody(
    const ShownText &failureTitle, const QString &source, std::function<void()> refresh);
// A segmented "Range" picker of `options`; `chosen` gets the picked index.
SegmentedControl *cloudRangeControl(const QStringList &options, std::function<void(int)> chosen);
} // namespace Pelorin
