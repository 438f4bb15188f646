#include "BetaTesting/BetaRunCompareView.h"

#include "BetaTesting/BetaRunCompareModel.h"
#include "BetaTesting/BetaRunsTables.h"
#include "BetaTesting/BetaTestingModel.h"
#include "BetaTesting/BetaViewPieces.h"
#include "Shared/NavPath.h"
#include "Widgets/Badges.h"
#include "Widgets/Cards.h"
#include "Widgets/EmptyState.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/Pointer.h"
#include "Widgets/Theme.h"
#include "Widgets/TileGrid.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

QString runLabel(const BetaRun &run)
{
    return BetaTesting::dateText(run.startedAt) + u" · " + QString::number(run.findingsCount) + u" findings";
}

QWidget *countTile(const QString &title, int count, NamedColor color)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    QLabel *value = textLabel(QString::number(count), 1.5, QFont::DemiBold,
        count > 0 ? Theme::color(color) : Theme::secondaryLabel());
    value->setObjectName(title);
    layout->addWidget(value);
    layout->addWidget(textLabel(title, 0.85, QFont::Normal, Theme::secondaryLabel()));
    return box;
}

} // namespace

BetaRunCompareView::BetaRunCompareView(AppModel &app, QString projectId, std::optional<QString> runA,
    std::optional<QString> runB, NavPath &path, QWidget *parent)
    : QWidget(parent)
    , m_model(new BetaRunCompareModel(app, std::move(projectId), std::move(runA), std::move(runB), this))
    , m_path(path)
{
    auto *pickers = new QHBoxLayout;
    pickers->setContentsMargins(10, 10, 10, 10);
    const auto picker = [this, pickers](const QString &title, const QString &name) {
        pickers->addWidget(new QLabel(title));
        auto *box = new QComboBox;
        box->setObjectName(name);
        box->setMaximumWidth(320);
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        box->setAccessibleName(title);
        pickers->addWidget(box);
        return box;
    };
    m_pickerA = picker(tr("Before"), QStringLiteral("runA"));
    auto *arrow = new QLabel;
    arrow->setPixmap(
        Icons::pixmap(QStringLiteral("arrow.right"), 14, Theme::secondaryLabel(), devicePixelRatioF()));
    pickers->addWidget(arrow);
    m_pickerB = picker(tr("After"), QStringLiteral("runB"));
    m_swap = new QToolButton;
    m_swap->setObjectName(QStringLiteral("swap"));
    m_swap->setIcon(Icons::get(QStringLiteral("arrow.left.arrow.right")));
    m_swap->setToolTip(tr("Swap"));
    m_swap->setCursor(Qt::PointingHandCursor);
    connect(m_swap, &QToolButton::clicked, m_model, &BetaRunCompareModel::swap);
    pickers->addWidget(m_swap);
    pickers->addStretch(1);
    const auto chosen = [](QComboBox *box, int index) {
        const QVariant id = box->itemData(index);
        return id.isValid() ? std::optional(id.toString()) : std::nullopt;
    };
    connect(m_pickerA, &QComboBox::activated, this,
        [this, chosen](int index) { m_model->setRunA(chosen(m_pickerA, index)); });
    connect(m_pickerB, &QComboBox::activated, this,
        [this, chosen](int index) { m_model->setRunB(chosen(m_pickerB, index)); });

    m_choose = new EmptyState(QStringLiteral("rectangle.split.2x1"), tr("Choose two runs"),
        tr("Findings are matched by page, category and title."));
    m_choose->setObjectName(QStringLiteral("chooseTwo"));
    m_failure = new EmptyState(QStringLiteral("exclamationmark.triangle"), tr("Couldn't load findings"));
    m_failure->setObjectName(QStringLiteral("compareFailure"));
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_results = scroll;
    m_results->setObjectName(QStringLiteral("results"));
    m_content = new QStackedWidget;
    m_content->addWidget(m_choose);
    m_content->addWidget(m_failure);
    m_content->addWidget(m_results);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(pickers);
    layout->addWidget(separatorLine());
    layout->addWidget(m_content, 1);
    setWindowTitle(tr("Compare Runs"));

    connect(m_model, &BetaRunCompareModel::changed, this, &BetaRunCompareView::sync);
    // The rows' colours are fixed when they are made (the plain buttons' style sheet holds the
    // palette of their time): a new scheme builds them again.
    connect(&Theme::instance(), &Theme::schemeChanged, this, &BetaRunCompareView::sync);
    sync();
}

QWidget *BetaRunCompareView::content() const
{
    return m_content->currentWidget();
}

void BetaRunCompareView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        m_model->appeared();
}

void BetaRunCompareView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        m_model->disappeared();
}

void BetaRunCompareView::syncPickers()
{
    const QList<BetaRun> finished = m_model->finishedRuns();
    for (auto [box, side] :
        { std::pair { m_pickerA, m_model->runA() }, std::pair { m_pickerB, m_model->runB() } }) {
        const QSignalBlocker block(box);
        box->clear();
        box->addItem(tr("Choose…"));
        for (const BetaRun &run : finished)
            box->addItem(runLabel(run), run.id);
        box->setCurrentIndex(side ? std::max(0, box->findData(*side)) : 0);
    }
}

void BetaRunCompareView::sync()
{
    syncPickers();
    if (!m_model->runA() || !m_model->runB()) {
        m_content->setCurrentWidget(m_choose);
        return;
    }
    if (m_model->loadState().isFailed()) {
        m_failure->setMessage(m_model->loadState().message);
        m_content->setCurrentWidget(m_failure);
        return;
    }
    const BetaRunCompareModel::Split split = m_model->split();
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    auto *counts = new QHBoxLayout;
    counts->setSpacing(24);
    counts->addWidget(countTile(tr("New"), int(split.added.size()), NamedColor::Orange));
    counts->addWidget(countTile(tr("Fixed"), int(split.fixed.size()), NamedColor::Green));
    counts->addWidget(countTile(tr("Persisting"), int(split.persisting.size()), NamedColor::Secondary));
    counts->addStretch(1);
    column->addLayout(counts);
    if (const QString cut = m_model->cutText(); !cut.isEmpty()) {
        QLabel *notice = textLabel(cut, 0.85, QFont::Normal, Theme::secondaryLabel());
        notice->setObjectName(QStringLiteral("cutNotice"));
        notice->setTextFormat(Qt::PlainText);
        notice->setWordWrap(true);
        column->addWidget(notice);
    }
    auto *pair = new QWidget;
    auto *row = new AdaptiveRowLayout(760, 16, pair);
    row->addWidget(
        card(tr("New in the later run") + u" (" + QString::number(split.added.size()) + u')', split.added));
    row->addWidget(card(
        tr("Fixed since the earlier run") + u" (" + QString::number(split.fixed.size()) + u')', split.fixed));
    column->addWidget(pair);
    column->addWidget(card(
        tr("Still present") + u" (" + QString::number(split.persisting.size()) + u')', split.persisting));
    column->addStretch(1);
    static_cast<QScrollArea *>(m_results)->setWidget(body); // deletes the previous body
    m_resultsBody = body;
    m_content->setCurrentWidget(m_results);
}

QWidget *BetaRunCompareView::card(const QString &title, QList<BetaFinding> findings)
{
    auto *content = new QWidget;
    auto *rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    // Wide by wish, so the two cards of a row share it evenly.
    rows->addSpacerItem(new QSpacerItem(2000, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    if (findings.isEmpty())
        rows->addWidget(textLabel(tr("None"), 1.0, QFont::Normal, Theme::secondaryLabel()));
    std::stable_sort(findings.begin(), findings.end(),
        [](const BetaFinding &a, const BetaFinding &b) { return a.severityRank() < b.severityRank(); });
    for (const BetaFinding &finding : findings) {
        auto *button = new QPushButton;
        button->setObjectName(QStringLiteral("finding"));
        button->setProperty("findingId", finding.id);
        makePlainPointerButton(button);
        auto *line = new QHBoxLayout(button);
        line->setContentsMargins(0, 2, 0, 2);
        line->addWidget(makeSeverityBadge(finding.severity));
        QLabel *name = textLabel(finding.title);
        name->setTextFormat(Qt::PlainText);
        line->addWidget(name, 1);
        QLabel *page = textLabel(finding.path(), 0.85, QFont::Normal, Theme::secondaryLabel());
        page->setTextFormat(Qt::PlainText);
        line->addWidget(page);
        button->setMinimumHeight(line->sizeHint().height());
        connect(button, &QPushButton::clicked, this,
            [this, runId = finding.runId] { m_path.push(BetaRoute::run(runId).toVariant()); });
        rows->addWidget(button);
    }
    return new SectionCard(title, content);
}

} // namespace Pelorin

#include "moc_BetaRunCompareView.cpp"
