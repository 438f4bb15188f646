/*
 * Lays out one form for creating an account, signing in, the two-factor code and the password
 * reset, and shows the rows that the model's mode calls for. Typing goes from the fields to the
 * model's setters; the model's changed() then runs update(), which writes the model's values back
 * and decides what is visible and enabled. The buttons call the model too and leave the view to
 * follow. update() also remembers the last mode, so that a new one can move the cursor through
 * takeCursor(), as showing the view does.
 */
#include "RunnerAccount/RunnerSignInView.h"

#include "Charts/DashboardComponents.h"
#include "RunnerAccount/AccountStandIns.h"
#include "RunnerAccount/SignInFormModel.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/Pointer.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {
// Shared by the form and the texts around it. update() measures the keyring note at this width, so
// the note must keep it.
constexpr int columnWidth = 380;

// setText() moves the cursor to the end, which would disturb an edit in the middle of the text.
// Typing "abc" sends "abc" to the model, changed() brings the same "abc" back, and the field is
// left alone.
void setTextKeepingCursor(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text)
        edit->setText(text);
}

// Whether the user is typing into `widget`: an editable text field that holds text.
bool holdsTyping(const QWidget *widget)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(widget))
        return !line->isReadOnly() && !line->text().isEmpty();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return !plain->isReadOnly() && !plain->document()->isEmpty();
    if (const auto *rich = qobject_cast<const QTextEdit *>(widget))
        return !rich->isReadOnly() && !rich->document()->isEmpty();
    // Buttons, other widgets and a null pointer end here, as each cast gives null for them.
    return false;
}

QFrame *rule(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}
} // namespace

// The model is held by reference and must outlive the view.
RunnerSignInView::RunnerSignInView(SignInFormModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(40, 40, 40, 40);
    column->setSpacing(18);
    column->addStretch();

    // The application's mark, drawn at its size: a window icon gives only the sizes it has.
    auto *icon = new BrandMark(72, this);
    column->addWidget(icon, 0, Qt::AlignHCenter);

    auto *heading = new QVBoxLayout;
    heading->setSpacing(4);
    m_title = new QLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setObjectName(u"title"_s);
    QFont titleFont = m_title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    m_title->setAlignment(Qt::AlignHCenter);
    m_subtitle = new QLabel(this);
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setObjectName(u"subtitle"_s);
    m_subtitle->setForegroundRole(QPalette::PlaceholderText);
    m_subtitle->setAlignment(Qt::AlignHCenter);
    m_subtitle->setWordWrap(true);
    m_reason = new QLabel(this);
    m_reason->setTextFormat(Qt::PlainText);
    m_reason->setObjectName(u"reason"_s);
    m_reason->setAlignment(Qt::AlignHCenter);
    m_reason->setWordWrap(true);
    m_reason->setFixedWidth(columnWidth);
    heading->addWidget(m_title);
    heading->addWidget(m_subtitle);
    heading->addWidget(m_reason, 0, Qt::AlignHCenter);
    column->addLayout(heading);

    auto *group = new QFrame(this);
    group->setFrameShape(QFrame::StyledPanel);
    group->setFixedWidth(columnWidth);
    // Must exist before the first field() call, which appends its row to it.
    m_form = new QFormLayout(group);
    // The order of these calls is the order of the rows. They are built once for all modes;
    // update() hides the ones a mode does not use.
    m_name = field(u"Name"_s, false, false);
    m_password = field(u"Password"_s, true, false);
    m_confirm = field(u"Confirm password"_s, true, false);
    m_code = field(u"6-digit code or backup code"_s, false, true);
    m_recoveryKey = field(u"Recovery key"_s, false, true);
    m_trust = new QCheckBox(u"Trust this computer"_s, group);
    m_trustDetail = new QLabel(
        u"Skip the code on this computer next time.\nYou can forget it from your profile."_s, group);
    m_trustDetail->setForegroundRole(QPalette::PlaceholderText);
    m_form->addRow(m_trust);
    m_form->addRow(m_trustDetail);
    m_requirement = new QLabel(group);
    m_requirement->setTextFormat(Qt::PlainText);
    m_requirement->setObjectName(u"requirement"_s);
    m_requirement->setForegroundRole(QPalette::PlaceholderText);
    m_requirement->setWordWrap(true);
    // The empty label puts the rule in the field column, below the inputs; a row added without one
    // would span both columns.
    m_form->addRow(QString(), m_requirement);
    column->addWidget(group, 0, Qt::AlignHCenter);

    // A warning, as the banner that says it once signed in.
    m_keyring = ErrorBanner::note(ShownText(), this);
    m_keyring->setObjectName(u"keyringNote"_s);
    m_keyring->setFixedWidth(columnWidth);
    column->addWidget(m_keyring, 0, Qt::AlignHCenter);

    m_status = new QLabel(this);
    m_status->setTextFormat(Qt::PlainText);
    m_status->setObjectName(u"status"_s);
    m_status->setStyleSheet(u"color: #c62828;"_s);
    m_status->setWordWrap(true);
    m_status->setFixedWidth(columnWidth);
    m_status->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    column->addWidget(m_status, 0, Qt::AlignHCenter);

    m_gitHub = new QWidget(this);
    m_gitHub->setFixedWidth(columnWidth);
    auto *gitHub = new QVBoxLayout(m_gitHub);
    gitHub->setContentsMargins(0, 0, 0, 0);
    gitHub->setSpacing(8);
    auto *separator = new QHBoxLayout;
    auto *orLabel = new QLabel(u"or"_s, m_gitHub);
    orLabel->setForegroundRole(QPalette::PlaceholderText);
    separator->addWidget(rule(m_gitHub), 1);
    separator->addWidget(orLabel);
    separator->addWidget(rule(m_gitHub), 1);
    gitHub->addLayout(separator);
    // This row and the GitHub button below take turns: update() shows the row while a GitHub
    // sign-in is pending and the button otherwise.
    m_gitHubWaiting = new QWidget(m_gitHub);
    auto *waiting = new QHBoxLayout(m_gitHubWaiting);
    waiting->setContentsMargins(0, 0, 0, 0);
    waiting->setSpacing(8);
    auto *busy = new QProgressBar(m_gitHubWaiting);
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedWidth(48);
    auto *waitingText = new QLabel(u"Waiting for GitHub in your browser\u2026"_s, m_gitHubWaiting);
    waitingText->setForegroundRole(QPalette::PlaceholderText);
    auto *cancel = new QPushButton(u"Cancel"_s, m_gitHubWaiting);
    waiting->addWidget(busy);
    waiting->addWidget(waitingText);
    waiting->addStretch();
    waiting->addWidget(cancel);
    gitHub->addWidget(m_gitHubWaiting);
    m_gitHubButton = new QPushButton(m_gitHub);
    m_gitHubButton->setMinimumHeight(34);
    gitHub->addWidget(m_gitHubButton);
    m_gitHubCaption = new QLabel(m_gitHub);
    m_gitHubCaption->setTextFormat(Qt::PlainText);
    m_gitHubCaption->setForegroundRole(QPalette::PlaceholderText);
    m_gitHubCaption->setWordWrap(true);
    gitHub->addWidget(m_gitHubCaption);
    column->addWidget(m_gitHub, 0, Qt::AlignHCenter);

    auto *buttons = new QWidget(this);
    buttons->setFixedWidth(columnWidth);
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    m_back = new QPushButton(u"Back"_s, buttons);
    m_resetLink = new QPushButton(buttons);
    m_resetLink->setFlat(true);
    m_resetLink->setStyleSheet(u"QPushButton { color: palette(link); border: none; }"_s);
    setPointer(m_resetLink);
    m_primary = new QPushButton(buttons);
    m_primary->setObjectName(u"primary"_s);
    m_primary->setDefault(true);
    // While the form is busy the text is a single glyph, and this width keeps the button from
    // shrinking to fit it.
    m_primary->setMinimumWidth(110);
    row->addWidget(m_back);
    row->addWidget(m_resetLink);
    row->addStretch();
    row->addWidget(m_primary);
    column->addWidget(buttons, 0, Qt::AlignHCenter);
    column->addStretch();

    m_spin = new QTimer(this);
    m_spin->setInterval(100);
    connect(m_spin, &QTimer::timeout, this, [this] {
        static const QString frames = u"\u280B\u2819\u2839\u2838\u283C\u2834\u2826\u2827\u2807\u280F"_s;
        // There are ten glyphs, so after index 9 comes (9 + 1) % 10 = 0. At 100 ms each, one turn
        // takes a second.
        m_spinFrame = (m_spinFrame + 1) % frames.size();
        m_primary->setText(frames.at(m_spinFrame));
    });

    // Shared by the button and the Return key in the fields. Return does not go through the
    // button, so its disabled state does not hold back that call.
    const auto submit = [this] { detach(m_model.submit()); };
    connect(m_primary, &QPushButton::clicked, this, submit);
    for (QLineEdit *edit : { m_name, m_password, m_confirm, m_code, m_recoveryKey })
        connect(edit, &QLineEdit::returnPressed, this, submit);
    // textEdited reports the user's edits only, not setText(). With textChanged, the values
    // update() writes back would run the setters again.
    connect(m_name, &QLineEdit::textEdited, &m_model, &SignInFormModel::setName);
    connect(m_password, &QLineEdit::textEdited, &m_model, &SignInFormModel::setPassword);
    connect(m_confirm, &QLineEdit::textEdited, &m_model, &SignInFormModel::setConfirm);
    connect(m_code, &QLineEdit::textEdited, &m_model, &SignInFormModel::setCode);
    connect(m_recoveryKey, &QLineEdit::textEdited, &m_model, &SignInFormModel::setRecoveryKey);
    // toggled, unlike textEdited, also fires when the program changes the box, which is why
    // update() blocks the signal.
    connect(m_trust, &QCheckBox::toggled, this, [this](bool on) { m_model.auth().setRememberDevice(on); });
    connect(m_back, &QPushButton::clicked, this, [this] { m_model.back(); });
    connect(m_resetLink, &QPushButton::clicked, this, [this] { m_model.toggleReset(); });
    connect(m_gitHubButton, &QPushButton::clicked, this, [this] { m_model.signInWithGitHub(); });
    connect(cancel, &QPushButton::clicked, this, [this] { m_model.cancelGitHub(); });
    connect(&m_model, &SignInFormModel::changed, this, &RunnerSignInView::update);
    // Fills the form for the first time. No mode has been shown yet, so this call does not move
    // the cursor.
    update();
}

QLineEdit *RunnerSignInView::field(const QString &title, bool secret, bool monospaced)
{
    // The view is the parent only at first: adding the row hands the field to the frame that owns
    // the form layout.
    auto *edit = new QLineEdit(this);
    edit->setAccessibleName(title);
    if (secret)
        edit->setEchoMode(QLineEdit::Password);
    // For codes and keys, where characters of equal width are easier to compare.
    if (monospaced)
        edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_form->addRow(title, edit);
    return edit;
}

void RunnerSignInView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous event comes from the window system, such as a minimised window being restored.
    // The cursor then stays where the user left it.
    if (!event->spontaneous())
        takeCursor();
}

void RunnerSignInView::takeCursor()
{
    // In place of a page (after a 401 the page's focus moved on, to the account's button, which a
    // typed space pressed), but never away from what the user is typing elsewhere.
    QWidget *focus = window()->focusWidget();
    // Text typed inside this form does not stop the move, so a new mode can take the cursor from a
    // filled password field.
    if (focus && !isAncestorOf(focus) && holdsTyping(focus))
        return;
    // Ends up as the first empty field on show, or the first one on show when all are filled. When
    // creating an account with a name but no password yet, that is the password; with all three
    // filled, it is the name.
    QLineEdit *first = nullptr;
    for (QLineEdit *field : { m_name, m_password, m_confirm, m_code, m_recoveryKey }) {
        // Asks whether the field would show if the view did, so rows hidden by the mode are passed
        // over even when the view is not on screen.
        if (!field->isVisibleTo(this))
            continue;
        if (!first)
            first = field;
        if (field->text().isEmpty()) {
            first = field;
            break;
        }
    }
    if (first)
        first->setFocus(Qt::OtherFocusReason);
}

// Hides QWidget's repaint slot of the same name. Each call refills the whole form from the model,
// so it does not matter which value changed.
void RunnerSignInView::update()
{
    using Mode = SignInFormModel::Mode;
    const Mode mode = m_model.mode();
    m_title->setText(m_model.title());
    m_subtitle->setText(m_model.subtitle());
    const auto reason = m_model.reasonLine();
    m_reason->setText(reason.value_or(QString()));
    m_reason->setVisible(bool(reason));

    // Fields in hidden rows are written too, so a value the model has cleared does not come back
    // with its row.
    setTextKeepingCursor(m_name, m_model.name());
    setTextKeepingCursor(m_password, m_model.password());
    setTextKeepingCursor(m_confirm, m_model.confirm());
    setTextKeepingCursor(m_code, m_model.code());
    setTextKeepingCursor(m_recoveryKey, m_model.recoveryKey());
    // Hides the label together with the field; hiding the field alone would leave its label
    // behind.
    m_form->setRowVisible(m_name, mode == Mode::CreateAccount);
    m_form->setRowVisible(m_confirm, mode == Mode::CreateAccount);
    m_form->setRowVisible(m_code, mode == Mode::TwoFactor);
    m_form->setRowVisible(m_trust, mode == Mode::TwoFactor);
    m_form->setRowVisible(m_trustDetail, mode == Mode::TwoFactor);
    m_form->setRowVisible(m_recoveryKey, mode == Mode::Reset);
    const auto unmet = m_model.unmetRule();
    m_requirement->setText(unmet.value_or(QString()));
    m_form->setRowVisible(m_requirement, bool(unmet));
    // Two-factor is the one mode without a password: the reset uses the same field for the new
    // one.
    m_form->setRowVisible(m_password, mode != Mode::TwoFactor);
    if (auto *label = qobject_cast<QLabel *>(m_form->labelForField(m_password)))
        label->setText(mode == Mode::Reset ? u"New password"_s : u"Password"_s);
    // Follows the visible label, so a screen reader also tells a new password from the current
    // one.
    m_password->setAccessibleName(mode == Mode::Reset ? u"New password"_s : u"Password"_s);
    {
        // Without the block, setChecked() would emit toggled and write the value just read back to
        // the account.
        const QSignalBlocker block(m_trust);
        m_trust->setChecked(m_model.auth().rememberDevice());
    }

    const auto keyring = m_model.keyringNote();
    m_keyring->setMessage(keyring.value_or(ShownText()));
    m_keyring->setVisible(bool(keyring));
    // The note wraps, so its height depends on its text and must be measured after setMessage().
    // Without a note the minimum returns to 0.
    m_keyring->setMinimumHeight(keyring ? m_keyring->heightForWidth(columnWidth) : 0);

    const auto status = m_model.statusLine();
    m_status->setVisible(bool(status));
    m_status->setText(status.value_or(QString()));
    QFont statusFont = m_status->font();
    statusFont.setStyleHint(m_model.statusIsCountdown() ? QFont::Monospace : QFont::AnyStyle);
    m_status->setFont(statusFont);

    const bool pending = m_model.auth().githubPending();
    m_gitHub->setVisible(m_model.gitHubShown());
    m_gitHubWaiting->setVisible(pending);
    m_gitHubButton->setVisible(!pending);
    m_gitHubButton->setText(u"\u2197 "_s + m_model.gitHubLabel());
    m_gitHubButton->setEnabled(m_model.gitHubEnabled());
    const auto caption = m_model.gitHubPortCaption();
    // The caption belongs to the button, so it goes while the waiting row stands in for it.
    m_gitHubCaption->setVisible(!pending && caption);
    m_gitHubCaption->setText(caption.value_or(QString()));

    m_back->setVisible(m_model.backShown());
    m_resetLink->setVisible(m_model.resetLinkShown());
    m_resetLink->setText(m_model.showingReset() ? u"Back to Sign In"_s : u"Forgot Password?"_s);
    m_primary->setEnabled(m_model.primaryEnabled());
    // While busy, the timer alone writes the button's text: the old label stays until the first
    // tick, and further updates do not restart the timer or wipe out the glyph.
    if (m_model.auth().busy()) {
        if (!m_spin->isActive())
            m_spin->start();
    } else {
        m_spin->stop();
        // Replaces the last glyph, or follows a new mode's label.
        m_primary->setText(m_model.primaryLabel());
    }

    // A new mode's fields (a two-factor challenge after the password): the cursor follows, where
    // it was in the form or nowhere.
    const bool modeChanged = m_shownMode && *m_shownMode != mode;
    // Stored even while the view is hidden. A mode that changed out of sight is then not taken for
    // a new one later; showEvent() places the cursor in that case.
    m_shownMode = mode;
    // Comes after the rows are shown and hidden, because takeCursor() chooses among the visible
    // ones. The focus may still be on a widget that has since been hidden, which counts as
    // nowhere.
    if (modeChanged && isVisible()) {
        QWidget *focus = window()->focusWidget();
        if (!focus || isAncestorOf(focus) || !focus->isVisible())
            takeCursor();
    }
}

} // namespace Pelorin

#include "moc_RunnerSignInView.cpp"
