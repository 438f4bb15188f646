#include "BetaTesting/BetaFindingPanels.h"

#include "AppModel/AppModel.h"
#include "Charts/DashboardComponents.h"
#include "PelorinKit/Fmt.h"
#include "Widgets/ArtifactImage.h"
#include "Widgets/Badges.h"
#include "Widgets/Cards.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/Theme.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace Pelorin {

QWidget *betaEmptyState(const QString &symbol, const QString &title, const QString &description)
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("emptyState"));
    auto *column = new QVBoxLayout(view);
    column->setSpacing(8);
    auto *icon = new QLabel;
    icon->setPixmap(Icons::pixmap(symbol, 36, Theme::secondaryLabel(), view->devicePixelRatioF()));
    QLabel *heading = textLabel(title, 1.25, QFont::DemiBold);
    heading->setObjectName(QStringLiteral("emptyTitle"));
    QLabel *text = textLabel(description, 0.95, QFont::Normal, Theme::secondaryLabel());
    text->setObjectName(QStringLiteral("emptyText"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    column->addStretch(1);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addWidget(heading, 0, Qt::AlignHCenter);
    column->addWidget(text);
    column->addStretch(1);
    return view;
}

// ---- details ----

BetaFindingDetails::BetaFindingDetails(AppModel &app, const BetaFinding *finding, QWidget *parent)
    : QScrollArea(parent)
    , m_app(app)
{
    setObjectName(QStringLiteral("details"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setFinding(finding);
}

void BetaFindingDetails::setFinding(const BetaFinding *finding)
{
    m_finding = finding ? std::optional(*finding) : std::nullopt;
    rebuild();
}

QString BetaFindingDetails::impactSeverity(const QString &impact)
{
    if (impact == u"critical")
        return QStringLiteral("critical");
    if (impact == u"serious")
        return QStringLiteral("high");
    if (impact == u"moderate")
        return QStringLiteral("medium");
    return QStringLiteral("low");
}

namespace {

QLabel *selectable(const QString &text, double scale = 1.0, const QColor &color = {}, bool mono = false)
{
    QLabel *label = textLabel(text, scale, QFont::Normal, color);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (mono) {
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSizeF(label->font().pointSizeF());
        label->setFont(font);
    }
    return label;
}

QWidget *iconText(const QString &symbol, const QString &text)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    auto *icon = new QLabel;
    icon->setPixmap(Icons::pixmap(symbol, 12, Theme::secondaryLabel(), box->devicePixelRatioF()));
    row->addWidget(icon);
    row->addWidget(textLabel(text, 0.85, QFont::Normal, Theme::secondaryLabel()));
    return box;
}

QWidget *rows(const QList<QWidget *> &items, int spacing = 6)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    for (QWidget *item : items)
        column->addWidget(item);
    return box;
}

QWidget *pair(QWidget *lead, QWidget *rest, int spacing = 8)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    row->addWidget(lead, 0, Qt::AlignTop);
    row->addWidget(rest, 1);
    return box;
}

bool hasText(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

} // namespace

void BetaFindingDetails::rebuild()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    if (!m_finding) {
        setWidget(page);
        return;
    }
    const BetaFinding &f = *m_finding;
    const QDateTime now = m_app.clock().now();

    auto *meta = new QWidget;
    meta->setObjectName(QStringLiteral("meta"));
    auto *metaRow = new QHBoxLayout(meta);
    metaRow->setContentsMargins(0, 0, 0, 0);
    metaRow->setSpacing(10);
    if (f.recurrenceCount >= 2)
        metaRow->addWidget(
            iconText(QStringLiteral("repeat"), u"Seen " + QString::number(f.recurrenceCount) + u"×"));
    if (f.discoveredAt)
        metaRow->addWidget(iconText(QStringLiteral("clock"), Fmt::relative(f.discoveredAt, now)));
    if (f.githubIssueNumber)
        metaRow->addWidget(
            iconText(QStringLiteral("link"), u"Issue #" + QString::number(*f.githubIssueNumber)));
    if (f.assigneeId)
        metaRow->addWidget(iconText(QStringLiteral("person"), *f.assigneeId));
    metaRow->addStretch(1);
    column->addWidget(meta);

    QLabel *description = selectable(f.description);
    description->setObjectName(QStringLiteral("description"));
    column->addWidget(description);
    if (hasText(f.pageContext))
        column->addWidget(selectable(*f.pageContext, 0.85, Theme::secondaryLabel()));

    const auto card
        = [column](const QString &name, const QString &title, QWidget *content, QWidget *trailing = nullptr) {
              auto *section = new SectionCard(title, content, trailing);
              section->setObjectName(name);
              column->addWidget(section);
          };
    if (!f.reproductionSteps.isEmpty()) {
        QList<QWidget *> steps;
        for (qsizetype i = 0; i < f.reproductionSteps.size(); ++i) {
            QLabel *number
                = textLabel(QString::number(i + 1) + u'.', 1.0, QFont::Normal, Theme::secondaryLabel());
            number->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
            steps.append(pair(number, selectable(f.reproductionSteps[i])));
        }
        card(QStringLiteral("steps"), tr("Steps to reproduce"), rows(steps));
    }
    if (hasText(f.aiReasoning))
        card(QStringLiteral("reasoning"), tr("AI reasoning"), selectable(*f.aiReasoning));
    if (f.screenshotPath)
        card(QStringLiteral("screenshot"), tr("Screenshot"),
            new ArtifactImage(m_app.supervisor(), f.screenshotPath, 480));
    if (f.visualDiffPath)
        card(QStringLiteral("visualDiff"), tr("Visual diff"),
            new ArtifactImage(m_app.supervisor(), f.visualDiffPath, 480));
    if (!f.axeViolations.isEmpty()) {
        QList<QWidget *> items;
        for (const BetaAxeViolation &v : f.axeViolations) {
            QLabel *rule = selectable(v.id, 0.95, {}, true);
            QLabel *text = selectable(v.description + u" · " + QString::number(v.nodes) + u" elements", 0.85,
                Theme::secondaryLabel());
            items.append(pair(makeSeverityBadge(impactSeverity(v.impact)), rows({ rule, text }, 2)));
        }
        card(QStringLiteral("accessibility"), tr("Accessibility violations"), rows(items));
    }
    if (!f.networkErrors.isEmpty() || !f.consoleErrors.isEmpty()) {
        QList<QWidget *> items;
        for (const BetaNetworkError &e : f.networkErrors.mid(0, evidenceLimit)) {
            QLabel *status = textLabel(QString::number(e.status), 0.85, QFont::Normal,
                Theme::color(e.status >= 500 ? NamedColor::Red : NamedColor::Orange));
            status->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
            QLabel *method = selectable(e.method, 0.85, {}, true);
            method->setWordWrap(false);
            QLabel *url = selectable(e.url, 0.85, {}, true);
            url->setWordWrap(false);
            url->setToolTip(e.url);
            url->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            auto *row = new QWidget;
            row->setObjectName(QStringLiteral("networkError"));
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            line->addWidget(status);
            line->addWidget(method);
            line->addWidget(url, 1);
            items.append(row);
        }
        for (const QString &text : f.consoleErrors.mid(0, evidenceLimit)) {
            QLabel *line = selectable(text, 0.85, {}, true);
            line->setObjectName(QStringLiteral("consoleError"));
            items.append(line);
        }
        card(QStringLiteral("console"), tr("Console & network"), rows(items, 4));
    }
    if (hasText(f.reproductionScript)) {
        auto *copy = new QPushButton(tr("Copy"));
        copy->setObjectName(QStringLiteral("copyScript"));
        connect(copy, &QPushButton::clicked, this, [script = *f.reproductionScript] { copyText(script); });
        QLabel *script = selectable(*f.reproductionScript, 0.85, {}, true);
        script->setWordWrap(false);
        card(QStringLiteral("script"), tr("Reproduction script"), script, copy);
    }
    column->addStretch(1);
    // A triage edit rebuilds the page: the reader keeps their place.
    const int scrolled = verticalScrollBar()->value();
    setWidget(page); // deletes the previous page
    verticalScrollBar()->setValue(scrolled);
}

// ---- comments ----

BetaFindingComments::BetaFindingComments(AppModel &app, QString findingId, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_findingId(std::move(findingId))
{
    setObjectName(QStringLiteral("comments"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(textLabel(tr("Comments"), 1.0, QFont::Normal, Theme::secondaryLabel()));
    layout->addStretch(1);
}

// ---- AI ----

BetaFindingAI::BetaFindingAI(AppModel &app, const BetaFinding *finding, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_finding(finding ? std::optional(*finding) : std::nullopt)
{
    setObjectName(QStringLiteral("ai"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(textLabel(tr("AI"), 1.0, QFont::Normal, Theme::secondaryLabel()));
    layout->addStretch(1);
}

} // namespace Pelorin

#include "moc_BetaFindingPanels.cpp"
