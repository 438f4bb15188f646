#include "AutoTesting/AutoTestSessionView.h"

#include "AppModel/AppModel.h"
#include "AutoTesting/AutoTestLogStore.h"
#include "AutoTesting/AutoTestingTables.h"
#include "Shared/OutsideText.h"
#include "Shared/TaskRunner.h"
#include "Widgets/ActionErrorAlert.h"
#include "Widgets/Badges.h"
#include "Widgets/Cards.h"
#include "Widgets/EmptyState.h"
#include "Widgets/EndFollower.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/Theme.h"
#include "Widgets/TileGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace Pelorin {

namespace {

void sessionClear(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        else if (QLayout *inner = item->layout())
            sessionClear(inner);
        delete item;
    }
}

// The icon of a phase status: a spinner while it runs.
QWidget *sessionPhaseIcon(const Outside &status)
{
    constexpr int column = 18; // the same for the spinner, so every phase's title lines up
    if (status == u"running") {
        auto *holder = new QWidget;
        holder->setFixedWidth(column);
        auto *line = new QHBoxLayout(holder);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(new BusyIndicator(14), 0, Qt::AlignLeft | Qt::AlignTop);
        return holder;
    }
    auto *icon = new QLabel;
    icon->setFixedWidth(column);
    QString symbol = QStringLiteral("circle");
    QColor tint = Theme::tertiaryLabel();
    if (status == u"done") {
        symbol = QStringLiteral("checkmark.circle.fill");
        tint = Theme::color(NamedColor::Green);
    } else if (status == u"error") {
        symbol = QStringLiteral("xmark.octagon.fill");
        tint = Theme::color(NamedColor::Red);
    } else if (status == u"skipped") {
        symbol = QStringLiteral("arrow.uturn.forward.circle");
        tint = Theme::secondaryLabel();
    }
    icon->setPixmap(Icons::get(symbol, tint).pixmap(14, 14));
    return icon;
}

// One activity line: the time, the level's symbol and the message, wrapped onto as many lines as it
// needs: between words, and inside a run too long for the pane (an address, a hash), which word
// wrapping alone cut at the pane's edge. A very long message shows its beginning and "…".
class SessionLineDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        painter->save();
        const Layout l = layout(option, index);
        QFont small = option.font;
        small.setPointSizeF(option.font.pointSizeF() * 0.85);
        painter->setFont(small);
        painter->setPen(Theme::tertiaryLabel());
        painter->drawText(l.time, Qt::AlignLeft | Qt::AlignTop, index.data(AutoLogList::Time).toString());
        const auto [symbol, color] = look(index.data(AutoLogList::Level).toString());
        Icons::get(symbol, color).paint(painter, l.icon);
        painter->setPen(option.palette.color(QPalette::Text));
        l.message->draw(painter, l.text.topLeft());
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const Layout l = layout(option, index);
        return { option.rect.width(), l.text.height() + 4 };
    }

private:
    struct Layout
    {
        QRect time, icon, text;
        std::shared_ptr<QTextLayout> message;
    };
    static std::pair<QString, QColor> look(const QString &level)
    {
        if (level == u"success")
            return { QStringLiteral("checkmark.circle.fill"), Theme::color(NamedColor::Green) };
        if (level == u"warn")
            return { QStringLiteral("exclamationmark.triangle.fill"), Theme::color(NamedColor::Orange) };
        if (level == u"error")
            return { QStringLiteral("xmark.octagon.fill"), Theme::color(NamedColor::Red) };
        return { QStringLiteral("info.circle"), Theme::secondaryLabel() };
    }
    Layout layout(const QStyleOptionViewItem &option, const QModelIndex &index) const
    {
        QFont small = option.font;
        small.setPointSizeF(option.font.pointSizeF() * 0.85);
        const int timeWidth = QFontMetrics(small).horizontalAdvance(u"00:00:00 PM"_qs) + 4;
        const QRect r = option.rect.adjusted(12, 2, -12, -2);
        const int width = qMax(option.rect.width(), 200) - 24 - timeWidth - 28;
        auto message = std::make_shared<QTextLayout>(index.data().toString(), option.font);
        QTextOption wrap;
        wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        message->setTextOption(wrap);
        message->beginLayout();
        qreal height = 0;
        for (QTextLine line = message->createLine(); line.isValid(); line = message->createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, height));
            height += line.height();
        }
        message->endLayout();
        return { QRect(r.left(), r.top() + 1, timeWidth, QFontMetrics(small).height()),
            QRect(r.left() + timeWidth + 4, r.top() + 2, 12, 12),
            QRect(r.left() + timeWidth + 24, r.top(), width, int(std::ceil(height))), std::move(message) };
    }
};

} // namespace

AutoTestSessionView::AutoTestSessionView(AppModel &app, QString sessionId, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_model(new AutoTestSessionModel(app, sessionId, this))
    , m_lines(new AutoLogList(AutoTestLogStore::of(app), sessionId, this))
{
    QWidget *first = buildLeft();
    QWidget *second = buildActivity();
    m_frame = std::make_unique<TestingLiveFrame>(
        this, QStringLiteral("AutoTesting/AutoTestSessionView.cpp"), ShownText::ours(tr("Session")),
        Qt::Horizontal, first, second, [this] { m_model->refresh(); }, [this] { detach(m_model->stop()); });
    new ActionErrorAlert(m_model->actionError(), this);
    connect(m_model, &AutoTestSessionModel::sessionChanged, this, &AutoTestSessionView::sync);
    connect(m_model, &AutoTestSessionModel::loadStateChanged, this, &AutoTestSessionView::sync);
    sync();
}

void AutoTestSessionView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_model->start();
}

QWidget *AutoTestSessionView::buildLeft()
{
    auto *tiles = new QWidget;
    auto *grid = new TileGridLayout(140, 12, tiles);
    for (int i = 0; i < 4; ++i) {
        auto *tile = new StatTile({});
        m_tiles.append(tile);
        grid->addWidget(tile);
    }
    auto *phases = new QWidget;
    m_phases = new QVBoxLayout(phases);
    m_phases->setContentsMargins(0, 0, 0, 0);
    m_phases->setSpacing(10);
    auto *projects = new QWidget;
    m_projects = new QVBoxLayout(projects);
    m_projects->setContentsMargins(0, 0, 0, 0);
    m_projects->setSpacing(8);
    m_error = new ErrorBanner(QStringLiteral("AutoTesting/AutoTestSessionView.cpp"));
    m_error->setRetry({});

    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(16);
    layout->addWidget(tiles);
    layout->addWidget(new SectionCard(ShownText::ours(tr("Progress")), phases));
    layout->addWidget(new SectionCard(ShownText::ours(tr("Created Projects")), projects));
    layout->addWidget(m_error);
    layout->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Beside the activity pane within the page beside the sidebar in the smallest window (613 px
    // inside the frame's margins); narrower, beside the agent, the two stack.
    scroll->setMinimumWidth(320);
    scroll->setWidget(column);
    return scroll;
}

QWidget *AutoTestSessionView::buildActivity()
{
    auto *panel = new QWidget;
    panel->setMinimumWidth(280);
    auto *headerRow = new QHBoxLayout;
    headerRow->setContentsMargins(12, 12, 12, 12);
    headerRow->addWidget(textLabel(ShownText::ours(tr("Activity")), 1.0, QFont::DemiBold));
    headerRow->addStretch(1);
    m_count = textLabel(ShownText(), 0.85, QFont::Normal, Theme::secondaryLabel());
    headerRow->addWidget(m_count);
    m_activity = new QListView;
    m_activity->setModel(m_lines);
    m_activity->setItemDelegate(new SessionLineDelegate(m_activity));
    m_activity->setFrameShape(QFrame::NoFrame);
    m_activity->setSelectionMode(QAbstractItemView::NoSelection);
    m_activity->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_activity->setUniformItemSizes(false);
    m_activity->setResizeMode(QListView::Adjust);
    m_activity->setWordWrap(true);
    // New lines keep the list at its end while the user is there, once their wrapped rows are laid
    // out; elsewhere it stays put.
    auto *follower = new EndFollower(m_activity);
    connect(m_lines, &QAbstractItemModel::rowsInserted, this, &AutoTestSessionView::syncActivity);
    // The oldest line dropped at the store's limit would move what the user reads: the line the
    // user scrolled to the top stays there. (The store has dropped the line when the list hears of
    // it, so the place is taken when the user scrolls, not when the line goes.)
    connect(m_activity->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        m_topLine = m_activity->indexAt(QPoint(1, 1));
        m_topLineY = m_activity->visualRect(m_topLine).y();
    });
    connect(m_lines, &QAbstractItemModel::rowsRemoved, this, [this, follower] {
        if (!follower->isAtEnd() && m_topLine.isValid()) {
            QScrollBar *bar = m_activity->verticalScrollBar();
            bar->setValue(bar->value() + m_activity->visualRect(m_topLine).y() - m_topLineY);
        }
        syncActivity();
    });
    m_noActivity = new EmptyState(
        QStringLiteral("text.alignleft"), ShownText::ours(tr("No Activity")), m_model->noActivityText());
    auto *area = overlaid(m_activity, m_noActivity);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(headerRow);
    layout->addWidget(separatorLine());
    layout->addWidget(area, 1);
    return panel;
}

void AutoTestSessionView::syncActivity()
{
    const int count = m_lines->rowCount();
    m_count->setText(QString::number(count) + tr(" entries"));
    m_noActivity->setVisible(count == 0);
    m_noActivity->setMessage(m_model->noActivityText());
}

void AutoTestSessionView::sync()
{
    const std::optional<AutoTestSession> &session = m_model->session();
    m_frame->sync(m_model->loadState(), session.has_value(), m_model->title(), m_model->subtitle(),
        m_model->isRunning());
    syncActivity();
    if (!session)
        return;
    const QDateTime now = m_app.clock().now();
    const QList<AutoTestSessionModel::Tile> tiles = m_model->tiles(now);
    for (int i = 0; i < tiles.size() && i < m_tiles.size(); ++i) {
        StatTile::Content content { tiles[i].title, tiles[i].value, tiles[i].detail, {}, {}, {} };
        if (i == 2)
            content.detailColor = [] { return Theme::color(NamedColor::Red); };
        m_tiles[i]->setContent(content);
    }

    sessionClear(m_phases);
    for (const AutoTestSessionModel::PhaseRow &row : m_model->phaseRows(now)) {
        auto *line = new QHBoxLayout;
        line->setSpacing(10);
        line->addWidget(sessionPhaseIcon(row.status), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        const bool quiet = row.status == u"pending" || row.status == u"skipped";
        auto *label = textLabel(row.label, 1.0, row.status == u"running" ? QFont::DemiBold : QFont::Normal,
            quiet ? Theme::secondaryLabel() : QColor());
        texts->addWidget(label);
        if (row.message) {
            auto *message = textLabel(row.message->wrapped(), 0.85, QFont::Normal, Theme::secondaryLabel());
            message->setWordWrap(true);
            texts->addWidget(message);
        }
        line->addLayout(texts, 1);
        if (row.duration)
            line->addWidget(
                textLabel(*row.duration, 0.85, QFont::Normal, Theme::tertiaryLabel()), 0, Qt::AlignTop);
        m_phases->addLayout(line);
    }

    sessionClear(m_projects);
    if (session->createdProjects.isEmpty())
        m_projects->addWidget(
            textLabel(m_model->noProjectsText(), 0.95, QFont::Normal, Theme::secondaryLabel()));
    QPointer<AutoTestSessionModel> page(m_model);
    for (const AutoTestCreatedProject &project : session->createdProjects) {
        auto *line = new QHBoxLayout;
        line->setSpacing(10);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        // The name and its system give way first in a narrow column, ending in an ellipsis.
        auto *name = new ElidedLabel(project.projectName.shown());
        name->setToolTip(project.projectName.toolTip());
        QFont medium = name->font();
        medium.setWeight(QFont::Medium);
        name->setFont(medium);
        auto *system = new ElidedLabel(project.systemLabel());
        QFont small = system->font();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        system->setFont(small);
        QPalette secondary = system->palette();
        secondary.setColor(QPalette::WindowText, Theme::secondaryLabel());
        system->setPalette(secondary);
        system->setToolTip(OutsideText::toolTip(system->text()));
        texts->addWidget(name);
        texts->addWidget(system);
        // The run's status and findings under the name, so the row fits the narrow column.
        if (project.runStatus || project.findingCount) {
            auto *marks = new QHBoxLayout;
            marks->setSpacing(8);
            if (project.runStatus)
                // An unknown status shows as written: its start, so it never widens the column.
                marks->addWidget(
                    makeStatusBadge(Outside(OutsideText::elided(project.runStatus->wire(), 20))));
            if (project.findingCount)
                marks->addWidget(textLabel(ShownText::ours(tr("%1 findings").arg(*project.findingCount)),
                    0.85, QFont::Normal, Theme::secondaryLabel()));
            marks->addStretch(1);
            texts->addLayout(marks);
        }
        line->addLayout(texts, 1);
        auto *open = new QPushButton(tr("Open"));
        connect(open, &QPushButton::clicked, this, [page, project] {
            if (page)
                page->open(project);
        });
        line->addWidget(open);
        m_projects->addLayout(line);
        if (project.id() != session->createdProjects.last().id())
            m_projects->addWidget(separatorLine());
    }
    m_error->setVisible(session->error.has_value());
    m_error->setMessage(session->error ? session->error->shown() : ShownText());
}

} // namespace Pelorin
