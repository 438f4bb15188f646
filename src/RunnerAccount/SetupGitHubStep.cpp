#include "RunnerAccount/SetupGitHubStep.h"

#include "Runner/RunnerAuth.h"
#include "Runner/RunnerSupervisor.h"
#include "RunnerAccount/AccountStandIns.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Pelorin {

std::optional<QString> SetupGitHubStep::portCaption(int port)
{
    if (port == RunnerEndpoint::defaultPort)
        return std::nullopt;
    return u"GitHub sign-in needs the runner on port "_s + QString::number(RunnerEndpoint::defaultPort)
        + u" (it's on "_s + QString::number(port)
        + u"). You can add a personal access token later in Settings \u203A Integrations."_s;
}

SetupGitHubStep::SetupGitHubStep(
    RunnerAuth &auth, RunnerSupervisor &supervisor, std::function<void()> next, QWidget *parent)
    : QWidget(parent)
    , m_auth(auth)
    , m_supervisor(supervisor)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    auto *heading = new QLabel(u"</> Connect GitHub"_s, this);
    QFont headingFont = heading->font();
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.2);
    headingFont.setWeight(QFont::DemiBold);
    heading->setFont(headingFont);
    column->addWidget(heading);
    auto *about
        = new QLabel(u"App Testing reads your repositories to plan scenarios, comments on pull requests and "
                     u"files issues. Connecting also lets you sign in to this computer with GitHub."_s,
            this);
    about->setWordWrap(true);
    about->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(about);

    m_linked = new QLabel(u"\u2714 GitHub is connected."_s, this);
    m_linked->setStyleSheet(u"color: #1a8f3a;"_s);
    column->addWidget(m_linked);
    m_waiting = new QWidget(this);
    auto *waiting = new QHBoxLayout(m_waiting);
    waiting->setContentsMargins(0, 0, 0, 0);
    waiting->setSpacing(8);
    auto *busy = new QProgressBar(m_waiting);
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedWidth(48);
    auto *cancelButton = sheetButton(u"Cancel"_s, m_waiting);
    waiting->addWidget(busy);
    waiting->addWidget(new QLabel(u"Finish signing in in your browser\u2026"_s, m_waiting));
    waiting->addStretch();
    waiting->addWidget(cancelButton);
    column->addWidget(m_waiting);
    m_connect = sheetButton(u"\u2197 Connect with GitHub"_s, this);
    m_connect->setMinimumHeight(34);
    m_connect->setMaximumWidth(260);
    column->addWidget(m_connect);
    m_caption = new QLabel(this);
    m_caption->setTextFormat(Qt::PlainText);
    m_caption->setWordWrap(true);
    m_caption->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(m_caption);
    m_error = new QLabel(this);
    m_error->setTextFormat(Qt::PlainText);
    m_error->setObjectName(u"error"_s);
    m_error->setStyleSheet(u"color: #c62828;"_s);
    m_error->setWordWrap(true);
    column->addWidget(m_error);
    column->addStretch();

    auto *row = new QHBoxLayout;
    m_skip = sheetButton(u"Skip for Now"_s, this);
    m_continue = new QPushButton(u"Continue"_s, this);
    m_continue->setObjectName(u"continue"_s);
    m_continue->setDefault(true);
    row->addWidget(m_skip);
    row->addStretch();
    row->addWidget(m_continue);
    column->addLayout(row);

    connect(
        m_connect, &QPushButton::clicked, this, [this] { m_auth.signInWithGitHub(m_supervisor.endpoint()); });
    connect(cancelButton, &QPushButton::clicked, this, &SetupGitHubStep::cancel);
    connect(m_skip, &QPushButton::clicked, this, [this, next] {
        cancel();
        next();
    });
    connect(m_continue, &QPushButton::clicked, this, [next] { next(); });
    connect(&auth, &RunnerAuth::changed, this, &SetupGitHubStep::update);
    connect(&supervisor, &RunnerSupervisor::changed, this, &SetupGitHubStep::update);
    update();
}

void SetupGitHubStep::cancel()
{
    m_auth.cancelGitHubSignIn();
    m_auth.setPendingSetPassword(std::nullopt);
}

void SetupGitHubStep::update()
{
    const bool linked = m_auth.githubLinked();
    const bool pending = !linked && m_auth.githubPending();
    const auto caption = portCaption(m_supervisor.endpoint().port());
    m_linked->setVisible(linked);
    m_waiting->setVisible(pending);
    m_connect->setVisible(!linked && !pending);
    m_connect->setEnabled(!caption);
    m_caption->setVisible(!linked && !pending && caption);
    m_caption->setText(caption.value_or(QString()));
    m_error->setVisible(m_auth.lastError() && !linked);
    m_error->setText(m_auth.lastError().value_or(QString()));
    m_skip->setVisible(!linked);
    m_continue->setEnabled(linked);
}

} // namespace Pelorin

#include "moc_SetupGitHubStep.cpp"
