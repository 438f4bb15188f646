/*
 * Builds the two-factor settings pane once, in the constructor, and from then on changes it
 * through refresh(), which reads the shared model and the sign-in state and sets texts, visibility
 * and enabled states. Clicks either start a task on the model or open a sheet, and signals from
 * the model, its busy state and the auth object lead back to refresh(). Actions that need the
 * account password run from a ConnPasswordSheet whose callback holds a share of the model. The
 * password sheets, the warning before new codes and the reveal sheet go through present(), which
 * tracks one sheet at a time.
 */
#include "Settings/Connect/SecurityPane.h"

#include "AppModel/AppModel.h"
#include "AppModel/SidebarItem.h"
#include "Panes/PaneStyle.h"
#include "Panes/RunnerPane.h"
#include "Runner/RunnerAuth.h"
#include "Settings/Connect/ConnPasswordSheet.h"
#include "Settings/Connect/ConnQRCodeView.h"
#include "Settings/Connect/ConnRevealSheet.h"
#include "Settings/Connect/ConnStatusPill.h"
#include "Settings/Connect/SecurityModel.h"
#include "Shared/TaskRunner.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

QLabel *securityHeader(const ShownText &text)
{
    return textLabel(text, 1.0, QFont::DemiBold);
}

QLabel *securityCaption(const ShownText &text)
{
    QLabel *label = PaneStyle::captionLabel(text);
    label->setWordWrap(true);
    return label;
}

// A labelled row: the title over its second line, the controls at the trailing end.
QHBoxLayout *securityRow(const ShownText &title, QLabel *detail, std::initializer_list<QWidget *> controls)
{
    // The text column has stretch 1 and the controls none, so a wide pane widens the text while
    // the controls keep their size at the trailing end.
    auto *text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(PaneStyle::plainLabel(title));
    detail->setWordWrap(true);
    text->addWidget(detail);
    auto *row = new QHBoxLayout;
    row->addLayout(text, 1);
    for (QWidget *control : controls)
        row->addWidget(control, 0, Qt::AlignVCenter);
    return row;
}

// Awaits `task` while holding a share of the model. A coroutine's parameters live in its frame, so
// `keep` lasts across the suspension even when the sheet that started the task, and the pane, have
// gone.
template<typename T> QCoro::Task<T> securityKeeping(std::shared_ptr<SecurityModel> keep, QCoro::Task<T> task)
{
    T result = co_await std::move(task);
    // Gives the share back before the result is handed on. If it was the last one, the model's
    // deleter only queues the deletion, so nothing is destroyed in the middle of this call.
    keep.reset();
    co_return result;
}

} // namespace

// The model is held by a shared_ptr whose deleter is deleteLater(): whichever owner lets go last,
// the pane or a sheet's action, the object is deleted from the event loop and not while one of its
// own functions is on the stack. For the same reason the model gets no QObject parent, which would
// delete it together with the pane.
SecurityPane::SecurityPane(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_model(new SecurityModel(app), [](SecurityModel *model) { model->deleteLater(); })
    , m_pill(new ConnStatusPill(false, tr("On"), tr("Off")))
    , m_detail(PaneStyle::secondaryLabel(ShownText()))
    , m_hint(securityCaption(ShownText()))
    , m_setPassword(new QPushButton(tr("Set a Password…")))
    , m_setUp(new QPushButton(tr("Set Up Two-Factor…")))
    , m_turnOff(new QPushButton(tr("Turn Off…")))
    , m_setupSection(new QWidget)
    , m_qr(new ConnQRCodeView)
    , m_key(new QLabel)
    , m_code(new QLineEdit)
    , m_verify(new QPushButton(tr("Verify && Turn On")))
    , m_cancelSetup(new QPushButton(tr("Cancel Setup")))
    , m_recovery(new QWidget)
    , m_recoveryDetail(PaneStyle::secondaryLabel(ShownText()))
    , m_newCodes(new QPushButton(tr("Generate New Codes…")))
{
    // In a QDialog an auto-default button answers Enter, and Enter in the code field already
    // starts verify().
    for (QPushButton *button : { m_setPassword, m_setUp, m_turnOff, m_verify, m_cancelSetup, m_newCodes })
        button->setAutoDefault(false);

    // All sections go into `content`, which is handed to the RunnerPane further down; the pane's
    // own layout holds just that gate.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);

    // Two-factor section.
    column->addWidget(securityHeader(ShownText::ours(tr("Two-factor authentication"))));
    column->addLayout(securityRow(ShownText::ours(tr("Two-factor authentication")), m_detail, { m_pill }));
    auto *actions = new QHBoxLayout;
    // With the hint hidden, this stretch pushes the buttons to the trailing end; with the hint
    // shown, its stretch of 1 takes the free space instead.
    actions->addStretch();
    actions->addWidget(m_hint, 1);
    // These three share one row, and refresh() picks which of them show: the first two belong to
    // the state "on", m_setUp to "off" with no set-up open.
    actions->addWidget(m_setPassword);
    actions->addWidget(m_turnOff);
    actions->addWidget(m_setUp);
    column->addLayout(actions);
    column->addWidget(securityCaption(
        ShownText::ours(tr("Protects the runner account on this computer. Works with 1Password, "
                           "Authy, Google Authenticator and other TOTP apps."))));

    // Set-up section.
    auto *setup = new QVBoxLayout(m_setupSection);
    // The section is a widget of its own and not a bare layout, so that refresh() can show or hide
    // all of it with one call. The recovery section is built the same way.
    setup->setContentsMargins(0, 8, 0, 0);
    setup->addWidget(securityHeader(ShownText::ours(tr("Set up your authenticator"))));
    m_qr->setFixedSize(168, 168);
    m_qr->setAccessibleName(tr("QR code for your authenticator app"));
    m_key->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_key->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *copyKey = new QToolButton;
    copyKey->setIcon(Icons::get(QStringLiteral("doc.on.doc")));
    copyKey->setAutoRaise(true);
    copyKey->setToolTip(tr("Copy the setup key"));
    QFont codeFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    codeFont.setPointSizeF(codeFont.pointSizeF() * 1.25);
    m_code->setFont(codeFont);
    m_code->setPlaceholderText(QStringLiteral("840917"));
    m_code->setAccessibleName(tr("Code"));
    m_code->setFixedWidth(120);
    auto *keyRow = new QHBoxLayout;
    keyRow->setSpacing(6);
    keyRow->addWidget(m_key);
    keyRow->addWidget(copyKey);
    keyRow->addStretch();
    auto *codeRow = new QHBoxLayout;
    codeRow->addWidget(m_code);
    codeRow->addWidget(m_verify);
    codeRow->addStretch();
    auto *steps = new QVBoxLayout;
    steps->setSpacing(10);
    auto *scan = PaneStyle::plainLabel(
        ShownText::ours(tr("1. Scan the QR code with your authenticator app, or enter the key manually.")));
    scan->setWordWrap(true);
    steps->addWidget(scan);
    steps->addLayout(keyRow);
    steps->addWidget(PaneStyle::plainLabel(ShownText::ours(tr("2. Enter the 6-digit code it shows."))));
    steps->addLayout(codeRow);
    steps->addStretch();
    auto *qrRow = new QHBoxLayout;
    qrRow->setSpacing(20);
    qrRow->addWidget(m_qr, 0, Qt::AlignTop);
    qrRow->addLayout(steps, 1);
    setup->addLayout(qrRow);
    auto *cancelRow = new QHBoxLayout;
    cancelRow->addStretch();
    cancelRow->addWidget(m_cancelSetup);
    setup->addLayout(cancelRow);
    setup->addWidget(securityCaption(ShownText::ours(tr(
        "The key is shown once. Codes refresh every 30 seconds; if one is rejected, wait for the next."))));
    column->addWidget(m_setupSection);

    // Recovery section.
    auto *recovery = new QVBoxLayout(m_recovery);
    recovery->setContentsMargins(0, 8, 0, 0);
    recovery->addWidget(securityHeader(ShownText::ours(tr("Recovery"))));
    recovery->addLayout(securityRow(ShownText::ours(tr("Backup codes")), m_recoveryDetail, { m_newCodes }));
    column->addWidget(m_recovery);

    // Password section.
    column->addSpacing(8);
    column->addWidget(securityHeader(ShownText::ours(tr("Password"))));
    auto *openProfile = new QPushButton(tr("Open Profile…"));
    openProfile->setAutoDefault(false);
    column->addLayout(securityRow(ShownText::ours(tr("Password")),
        PaneStyle::secondaryLabel(ShownText::ours(
            tr("Change your password, export your data or delete the local account from your profile."))),
        { openProfile }));
    column->addStretch();

    // The connections and the gate take the raw pointer. m_model keeps the model alive as long as
    // the pane, and because deletion is queued the object still exists while the pane's child
    // widgets are torn down.
    SecurityModel *model = m_model.get();
    m_gate = new RunnerPane(
        app, model->state(), [model](CancellationToken cancel) { return model->load(cancel); }, content);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_gate);

    const auto toProfile = [&app] { app.setSelection(SidebarItem::Profile); };
    connect(m_setPassword, &QPushButton::clicked, this, toProfile);
    connect(openProfile, &QPushButton::clicked, this, [&app] {
        app.setSelection(SidebarItem::Profile);
        app.showMainWindow(true);
    });
    // Nothing here waits for these tasks; the pane sees what they did through the signals
    // connected to refresh().
    connect(m_setUp, &QPushButton::clicked, this, [model] { detach(model->beginSetup()); });
    connect(m_verify, &QPushButton::clicked, this, [model] { detach(model->verify()); });
    connect(m_code, &QLineEdit::returnPressed, this, [model] { detach(model->verify()); });
    // textEdited and not textChanged: it fires for the user's typing but not for setText(), so
    // writing the cleaned code back does not call this again.
    connect(m_code, &QLineEdit::textEdited, model, [this, model](const QString &text) {
        model->setCode(text);
        // The field shows the cleaned code at once, even when the model's value did not change.
        if (m_code->text() != model->code())
            m_code->setText(model->code());
    });
    connect(m_cancelSetup, &QPushButton::clicked, model, &SecurityModel::cancelSetup);
    connect(copyKey, &QToolButton::clicked, this, [model] {
        // Looks the set-up up at the click, as it may have ended since. The secret itself is
        // copied and not the label's text, which is split into groups.
        if (model->setup())
            QApplication::clipboard()->setText(model->setup()->secret.wire());
    });
    connect(m_turnOff, &QPushButton::clicked, this, &SecurityPane::showTurnOff);
    connect(m_newCodes, &QPushButton::clicked, this, &SecurityPane::confirmNewCodes);
    // refresh() depends on three sources that change independently: the model's values, its busy
    // state and what the auth object knows about the password. Without one of these connections a
    // button could keep an outdated state.
    connect(model, &SecurityModel::changed, this, &SecurityPane::refresh);
    connect(&model->state(), &PaneState::busyChanged, this, &SecurityPane::refresh);
    connect(&app.auth(), &RunnerAuth::changed, this, &SecurityPane::refresh);
    refresh();
}

SecurityPane::~SecurityPane() = default;

// Sets each widget from the current state and not from what changed, so it may run any number of
// times and the order of the signals does not matter. Writes that would disturb the user or repeat
// work are guarded by comparisons.
void SecurityPane::refresh()
{
    const SecurityModel &model = *m_model;
    const bool enabled = model.enabled();
    const bool idle = model.state().busy().isEmpty();
    // Three-valued. An unknown password state is empty, so `== false` fails and `!= false` holds:
    // only a known "no password" disables Turn Off and Generate New Codes, while "unknown" leaves
    // them usable.
    const std::optional<bool> hasPassword = m_app.auth().accountHasPassword();
    m_pill->setOn(enabled);
    m_detail->setText(model.statusDetail());

    // A known missing password gives the first hint, shows m_setPassword and disables Turn Off.
    // The second hint is reached only when hasPassword is true or unknown, so there Turn Off stays
    // enabled while idle and no Profile button appears.
    QString hint;
    if (enabled && hasPassword == false)
        hint = tr(
            "Turning this off needs the account password. This account was created with GitHub and has none "
            "yet: set one in Profile first.");
    else if (enabled && m_app.auth().noKnownPassword())
        hint = tr(
            "Turning this off needs the account password, which GitHub-created accounts don't have yet.");
    m_hint->setText(hint);
    m_hint->setVisible(!hint.isEmpty());
    m_setPassword->setVisible(enabled && hasPassword == false);
    m_turnOff->setVisible(enabled);
    m_turnOff->setEnabled(idle && hasPassword != false);
    // While a set-up is open neither this button nor Turn Off needs to show; m_setupSection takes
    // their place.
    m_setUp->setVisible(!enabled && !model.setup());
    m_setUp->setEnabled(idle);
    // The busy key only picks the label. `idle` is already false for any running action, so the
    // other buttons are disabled too but keep their usual text.
    m_setUp->setText(
        model.state().isBusy(QStringLiteral("setup")) ? tr("Setting Up…") : tr("Set Up Two-Factor…"));

    m_setupSection->setVisible(model.setup().has_value());
    if (model.setup()) {
        // The label shows the grouped key, which cannot be compared with the secret directly, so
        // the values last shown are kept as properties on it. Key and QR code are written again
        // only when one of them differs.
        if (m_key->property("secret").toString() != model.setup()->secret
            || m_key->property("uri").toString() != model.setup()->uri) {
            m_key->setProperty("secret", model.setup()->secret.wire());
            m_key->setProperty("uri", model.setup()->uri);
            m_key->setText(SecurityModel::grouped(model.setup()->secret));
            m_qr->setText(model.setup()->uri);
        }
    } else {
        // The key goes from the window with the set-up.
        m_key->clear();
        // An invalid QVariant removes a dynamic property. If the old values stayed, a later set-up
        // with the same secret and URI would compare equal and leave the key and the QR code
        // blank.
        m_key->setProperty("secret", QVariant());
        m_key->setProperty("uri", QVariant());
        m_qr->setText(QString());
    }
    // setText() moves the cursor to the end and drops the undo history, so a field that already
    // matches is left alone while the user types.
    if (m_code->text() != model.code())
        m_code->setText(model.code());
    m_verify->setEnabled(model.canVerify());
    m_verify->setText(
        model.state().isBusy(QStringLiteral("verify")) ? tr("Verifying…") : tr("Verify && Turn On"));

    m_recovery->setVisible(enabled);
    m_recoveryDetail->setText(hasPassword == false
            ? tr("Replacing them needs the account password. Set one in Profile first.")
            : tr("Single-use codes for when you don't have your authenticator. For security they can't be "
                 "shown "
                 "again, only replaced."));
    m_newCodes->setEnabled(idle && hasPassword != false);
    m_newCodes->setText(
        model.state().isBusy(QStringLiteral("codes")) ? tr("Generating…") : tr("Generate New Codes…"));

    // The reveal stays set in the model until its sheet clears it, and refresh() runs many times
    // meanwhile. The first run with id A stores A and presents; later runs find A equal and skip;
    // a new id B is presented again.
    if (model.reveal() && model.reveal()->id.toString() != m_revealShown) {
        m_revealShown = model.reveal()->id.toString();
        // Weak, unlike the password sheets: the reveal sheet has no request to finish, and once
        // the model has gone there is nothing left to clear.
        std::weak_ptr<SecurityModel> weak = m_model;
        present(ConnRevealSheet::present(this, *model.reveal(), [weak] {
            if (auto model = weak.lock())
                model->clearReveal();
        }));
    }
}

// Makes `sheet` the one open sheet, closing another that is still tracked. The same sheet passed
// again is not closed.
void SecurityPane::present(QWidget *sheet)
{
    if (m_sheet && m_sheet != sheet)
        m_sheet->close();
    m_sheet = sheet;
    // The pointer is only compared, never followed, as the object is being destroyed. With sheet A
    // replaced by B, A's destruction can arrive after m_sheet became B, and the test keeps B
    // tracked.
    connect(sheet, &QObject::destroyed, this, [this, sheet] {
        if (m_sheet == sheet)
            m_sheet = nullptr;
    });
    // A sheet that is already visible keeps the settings it was shown with. For the others the
    // modality has to be set before show(), since changing it on a visible window has no effect.
    // show() does not block the caller.
    if (!sheet->isVisible()) {
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->setWindowModality(Qt::WindowModal);
        sheet->show();
    }
}

void SecurityPane::showTurnOff()
{
    // The closure holds one share for as long as the sheet keeps it, and securityKeeping() holds
    // another until the request ends, so the request does not depend on the pane or the sheet
    // staying open.
    std::shared_ptr<SecurityModel> model = m_model;
    present(new ConnPasswordSheet(
        ShownText::ours(tr("Turn off two-factor authentication?")),
        ShownText::ours(tr("Enter your runner password to confirm. Sign-in will only need your password.")),
        tr("Turn Off"),
        [model](QString password) { return securityKeeping(model, model->turnOff(std::move(password))); },
        this));
}

// First of two steps: the warning here, then the password sheet from showNewCodes(). Cancel ends
// it with nothing sent.
void SecurityPane::confirmNewCodes()
{
    auto *dialog = new QMessageBox(QMessageBox::Warning, tr("Generate new backup codes?"),
        tr("Generate new backup codes?"), QMessageBox::Cancel, this);
    dialog->setInformativeText(tr("Your current backup codes stop working immediately."));
    QPushButton *confirm = dialog->addButton(tr("Generate New Codes…"), QMessageBox::DestructiveRole);
    // The queued call belongs to `this`, so Qt drops it if the pane is destroyed before it is
    // delivered.
    connect(confirm, &QPushButton::clicked, this, [this] {
        // After the dialog has gone, so the password sheet does not close with it.
        QMetaObject::invokeMethod(this, &SecurityPane::showNewCodes, Qt::QueuedConnection);
    });
    present(dialog);
}

void SecurityPane::showNewCodes()
{
    // The same sharing as in showTurnOff(): the request can outlast both the sheet and the pane.
    std::shared_ptr<SecurityModel> model = m_model;
    present(new ConnPasswordSheet(
        ShownText::ours(tr("Generate new backup codes?")),
        ShownText::ours(tr("Enter your runner password. Your current backup codes stop working.")),
        tr("Generate"),
        [model](QString password) {
            return securityKeeping(model, model->regenerateBackupCodes(std::move(password)));
        },
        this));
}

} // namespace Pelorin

#include "moc_SecurityPane.cpp"
