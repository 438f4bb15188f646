/*
 * Shows either the sign-in prompt or guarded cloud content, following one session object that both
 * widgets here read. Session signals lead into a sync method in each class, which recomputes the
 * visible state from scratch, so a repeated or out-of-order signal does no harm. The prompt starts
 * and cancels the sign-in but never changes its own look in the click handlers; that comes back
 * through the session. The gate then switches its stack, building, reusing or dropping the
 * factory's page according to the account it was made for.
 */
#include "Cloud/CloudGate.h"

#include "AppModel/AppModel.h"
#include "Charts/DashboardComponents.h"
#include "PelorinKit/CloudSession.h"
#include "Shared/Keychain.h"
#include "Shared/TaskRunner.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/KeptPage.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/PageFrame.h"
#include "Widgets/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

// The label is returned without a parent; the layout it is added to gives it one. Plain text
// format matters because the error label shows text that arrives at run time, which must not be
// read as markup.
QLabel *gateCentredLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// A button whose spinner (its one child widget) stays centred on it.
class GateSpinnerButton : public QPushButton
{
public:
    using QPushButton::QPushButton;

protected:
    // No layout manages the spinner, so it is placed again on each resize. The position comes from
    // the size hint: a 160 px wide button with a 14 px wide hint puts the child at x = (160 - 14)
    // / 2 = 73.
    void resizeEvent(QResizeEvent *event) override
    {
        QPushButton::resizeEvent(event);
        for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            child->move(
                (width() - child->sizeHint().width()) / 2, (height() - child->sizeHint().height()) / 2);
    }
};

} // namespace

CloudSignInView::CloudSignInView(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_cloud(app.cloud())
    , m_keyringAvailable(app.keyringAvailable())
    , m_signIn(new GateSpinnerButton(tr("Sign In with Browser")))
    , m_spinner(new BusyIndicator(14, m_signIn))
    , m_cancel(new QPushButton(tr("Cancel")))
    , m_keyring(ErrorBanner::note(keyringMissingNote()))
    , m_error(gateCentredLabel(QString()))
{
    setObjectName(QStringLiteral("cloudSignIn"));
    auto *frame = new PageFrame(ShownText::ours(tr("Pelorin Cloud")), {});

    auto *title = gateCentredLabel(tr("Sign in to Pelorin Cloud"));
    QFont titleFont = title->font();
    // Scales with the user's font: a 10 pt base gives a 14 pt heading.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    m_description = gateCentredLabel(
        tr("Usage metrics, users & revenue, production errors and billing for every app you ship."));
    m_description->setForegroundRole(QPalette::PlaceholderText);
    m_keyring->setObjectName(QStringLiteral("cloudKeyringNote"));
    m_error->setObjectName(QStringLiteral("cloudSignInError"));
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // The label's width is kept while the spinner stands in for it.
    m_signIn->setDefault(true);
    // Must be measured while the button still has its text, so before the first sync(), which
    // blanks it during a sign-in.
    m_signIn->setMinimumWidth(m_signIn->sizeHint().width());
    // A child outside a layout gets no size from one, so it is set by hand to the hint that the
    // centring counts on.
    m_spinner->resize(m_spinner->sizeHint());
    m_spinner->hide();
    m_cancel->setObjectName(QStringLiteral("cloudSignInCancel"));

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    buttons->addWidget(m_signIn);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);

    // The texts take the column's width and wrap in it, centred line by line.
    auto *inner = new QWidget;
    inner->setMaximumWidth(460);
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(new BrandMark(56), 0, Qt::AlignHCenter);
    column->addSpacing(6);
    column->addWidget(title);
    column->addSpacing(6);
    column->addWidget(m_description);
    column->addWidget(m_keyring);
    column->addWidget(m_error);
    column->addSpacing(10);
    column->addLayout(buttons);
    auto *centre = new QWidget;
    auto *middle = new QHBoxLayout;
    middle->addStretch(1);
    // Stretch 1:4:1 offers the column about two thirds of the width, roughly 400 of 600 px. Once
    // it reaches its 460 px maximum, further width goes to the two sides.
    middle->addWidget(inner, 4);
    middle->addStretch(1);
    auto *outer = new QVBoxLayout(centre);
    outer->addStretch(1);
    outer->addLayout(middle);
    outer->addStretch(1);

    frame->setBody(centre);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);

    // Only starts the flow. The button is disabled and the spinner shown when the session reports
    // SigningIn, so a sign-in begun elsewhere looks the same here.
    connect(m_signIn, &QPushButton::clicked, this, [this] { detach(CloudSignIn::run(m_cloud)); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_cloud.cancelSignIn(); });
    connect(&m_cloud, &CloudSession::stateChanged, this, &CloudSignInView::sync);
    connect(&m_cloud, &CloudSession::lastErrorChanged, this, &CloudSignInView::sync);
    connect(&Theme::instance(), &Theme::schemeChanged, this, &CloudSignInView::sync);
    sync();
}

bool CloudSignInView::isSpinning() const
{
    // Asks for the spinner's own hidden flag rather than isVisible(), which would also be false
    // whenever the view or a parent is off screen.
    return !m_spinner->isHidden();
}

void CloudSignInView::setHeadingOnly(bool headingOnly)
{
    if (headingOnly == m_headingOnly)
        return;
    m_headingOnly = headingOnly;
    sync();
}

// Derives every changing property from the session, the keyring flag and m_headingOnly, and keeps
// nothing between calls. A new condition belongs here rather than in a signal handler, or the next
// call would overwrite it.
void CloudSignInView::sync()
{
    const bool signingIn = m_cloud.state().kind() == CloudSession::State::Kind::SigningIn;
    m_signIn->setEnabled(!signingIn);
    m_signIn->setText(signingIn ? QString() : tr("Sign In with Browser"));
    m_signIn->setVisible(!m_headingOnly);
    // Not tied to m_headingOnly: the spinner is a child of the button, so hiding the button takes
    // it off screen, while isSpinning() still reports the running sign-in.
    m_spinner->setVisible(signingIn);
    m_cancel->setVisible(signingIn && !m_headingOnly);
    m_description->setVisible(!m_headingOnly);
    m_keyring->setVisible(!m_keyringAvailable && !m_headingOnly);
    const auto &error = m_cloud.lastError();
    m_error->setText(error.value_or(ShownText()));
    m_error->setVisible(error.has_value() && !error->isEmpty() && !m_headingOnly);
    // The palette stores a resolved colour, so it has to be written again after a scheme change;
    // that is why schemeChanged also leads here.
    QPalette palette = m_error->palette();
    palette.setColor(QPalette::WindowText, Theme::color(NamedColor::Red));
    m_error->setPalette(palette);
}

CloudGate::CloudGate(AppModel &app, Factory content, QWidget *parent)
    : QWidget(parent)
    , m_cloud(app.cloud())
    , m_factory(std::move(content))
    , m_stack(new QStackedLayout)
    , m_prompt(new CloudSignInView(app))
    , m_notKept(new ErrorBanner(QStringLiteral("Cloud/CloudGate.cpp")))
    // A sign-out drops the content: its edits ask first.
    , m_kept(new KeptPage(app.edits(), EditGuard::Place::Cloud, this))
{
    m_notKept->setObjectName(QStringLiteral("cloudSignInNotKept"));
    m_notKept->hide();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_notKept);
    column->addLayout(m_stack, 1);
    m_stack->addWidget(m_prompt);
    connect(&m_cloud, &CloudSession::stateChanged, this, &CloudGate::sync);
    connect(&m_cloud, &CloudSession::lastErrorChanged, this, &CloudGate::sync);
    // With a factory and a user already signed in, this builds the content inside the constructor,
    // so the factory must not expect a finished gate.
    sync();
}

// The delegated constructor runs sync() with neither factory nor content and therefore lands on
// the prompt. The second sync() below, after the widget has joined the stack, picks the right
// page.
CloudGate::CloudGate(AppModel &app, QWidget *content, QWidget *parent)
    : CloudGate(app, Factory(), parent)
{
    m_content = content;
    m_stack->addWidget(content);
    sync();
}

// Decided by what the stack shows, not by the session, so a factory page kept behind the prompt is
// not returned here; keptContent() is the way to reach that one.
QWidget *CloudGate::content() const
{
    if (m_stack->currentWidget() == m_prompt)
        return nullptr;
    return m_factory ? m_kept->page() : m_content;
}

QWidget *CloudGate::keptContent() const
{
    return m_kept->page();
}

void CloudGate::sync()
{
    const auto user = m_cloud.user();
    const bool signedIn = user.has_value();
    if (m_factory) {
        if (signedIn) {
            // Content is built for one user: another user's sign-in builds it afresh.
            const QString account = user->id.wire();
            // Example: user A signs out and B signs in, so A's page is dropped and a new one is
            // built. Had A come back instead, the accounts would match and the hidden page would
            // be shown again with its state.
            if (m_kept->page() && m_kept->account() != account)
                m_kept->drop();
            if (!m_kept->page()) {
                QWidget *content = m_factory(this);
                m_stack->addWidget(content);
                m_stack->setCurrentWidget(content);
                // Records the page together with its account; the comparison above relies on this
                // pair at the next sign-in.
                m_kept->keep(content, account);
            } else if (!m_kept->isShown()) {
                // Reached only when the page is hidden. This method also runs on error changes,
                // and a page already showing is then left untouched.
                m_stack->setCurrentWidget(m_kept->page());
                m_kept->show();
            }
        } else {
            // The session may have ended inside the page's own call: hidden, it lives on below it.
            m_kept->hide();
            m_stack->setCurrentWidget(m_prompt);
        }
    } else {
        // m_content is still null during the delegated constructor's sync(), in which case the
        // prompt is shown even to a signed-in user.
        m_stack->setCurrentWidget(signedIn && m_content ? m_content : static_cast<QWidget *>(m_prompt));
    }
    // Signed in, the session's error can only be that the keyring did not keep it.
    const auto &error = m_cloud.lastError();
    // Signed out, the same error belongs to the prompt's own label, so the banner stays hidden and
    // the text does not appear twice.
    const bool notKept = signedIn && error && !error->isEmpty();
    if (notKept)
        m_notKept->setMessage(*error);
    m_notKept->setVisible(notKept);
}

} // namespace Pelorin

#include "moc_CloudGate.cpp"
