#include "BetaTesting/BetaFindingPanels.h"

#include "AppModel/AppModel.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/Theme.h"

#include <QLabel>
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

void BetaFindingDetails::rebuild()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    if (m_finding) {
        QLabel *description = textLabel(m_finding->description);
        description->setObjectName(QStringLiteral("description"));
        description->setWordWrap(true);
        description->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(description);
    }
    column->addStretch(1);
    setWidget(page); // deletes the previous page
    m_page = page;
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
