#include "Settings/System/NotificationChannelsPane.h"

#include "AppModel/AppModel.h"
#include "AppModel/Notifier.h"
#include "Panes/IntField.h"
#include "Panes/PaneActions.h"
#include "Panes/PaneBinding.h"
#include "Panes/PaneStyle.h"
#include "Panes/PaneTestResultLabel.h"
#include "Panes/RunnerPane.h"
#include "Panes/SecretField.h"
#include "Settings/System/NotificationsModel.h"
#include "Settings/System/SysWidgets.h"
#include "Widgets/EditSheet.h"
#include "Widgets/Layout.h"
#include "Widgets/StackingRow.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QTimeEdit>

namespace Pelorin {

using namespace Layouting;

namespace {

template<typename T> PaneValue<T> notifyField(NotificationsModel *model, T SysNotificationPrefs::*field)
{
    return PaneValue<T>([model, field] { return model->prefs().*field; },
        [model, field](const T &value) {
            auto prefs = model->prefs();
            prefs.*field = value;
            model->setPrefs(prefs);
        },
        [model](QObject *c, std::function<void()> f) {
            return QObject::connect(model, &NotificationsModel::changed, c, std::move(f));
        });
}

QCheckBox *notifyToggle(NotificationsModel *model, bool SysNotificationPrefs::*field, const QString &title)
{
    return bindTo(new QCheckBox(title), notifyField(model, field));
}

// A text member as its field edits it: the runner's characters as they came (the field bounds what
// it shows of them), then what the user typed.
PaneValue<QString> notifyTextField(NotificationsModel *model, Outside SysNotificationPrefs::*field)
{
    return PaneValue<QString>([model, field] { return (model->prefs().*field).wire(); },
        [model, field](const QString &value) {
            auto prefs = model->prefs();
            prefs.*field = Outside(value);
            model->setPrefs(prefs);
        },
        [model](QObject *c, std::function<void()> f) {
            return QObject::connect(model, &NotificationsModel::changed, c, std::move(f));
        });
}

QLineEdit *notifyText(NotificationsModel *model, Outside SysNotificationPrefs::*field, const QString &prompt)
{
    auto *edit = bindTo(new QLineEdit, notifyTextField(model, field));
    edit->setPlaceholderText(prompt);
    edit->setMinimumWidth(240);
    return edit;
}

SecretField *notifySecret(NotificationsModel *model, const ShownText &title, std::optional<ShownText> detail,
    const QString &channel, const QString &(NotificationsModel::*get)() const,
    void (NotificationsModel::*set)(const QString &))
{
    const auto observe = [model](QObject *c, std::function<void()> f) {
        return QObject::connect(model, &NotificationsModel::changed, c, std::move(f));
    };
    return new SecretField(title, std::move(detail),
        PaneValue<bool>([model, channel] { return model->secretStored(channel); }, {}, observe),
        PaneValue<QString>([model, get] { return (model->*get)(); },
            [model, set](const QString &text) { (model->*set)(text); }, observe),
        [model, channel] { model->clear(channel); });
}

QTimeEdit *notifyTimeEdit(NotificationsModel *model, Outside SysNotificationPrefs::*field)
{
    auto *edit = new QTimeEdit;
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    const auto show = [edit, model, field] {
        const QSignalBlocker block(edit);
        edit->setTime(
            NotificationsModel::readTime((model->prefs().*field).wire()).value_or(QTime::currentTime()));
    };
    show();
    QObject::connect(model, &NotificationsModel::changed, edit, show);
    QObject::connect(edit, &QTimeEdit::timeChanged, edit, [model, field](const QTime &time) {
        auto prefs = model->prefs();
        prefs.*field = Outside(NotificationsModel::writeTime(time));
        model->setPrefs(prefs);
    });
    return edit;
}

} // namespace

NotificationChannelsPane::NotificationChannelsPane(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_model(new NotificationsModel(app, this))
    , m_notAllowed(new QWidget)
    , m_problem(sysTinted(PaneStyle::captionLabel(ShownText()), NamedColor::Red))
{
    NotificationsModel *model = m_model;
    using P = SysNotificationPrefs;
    const auto observe = [model](QObject *c, std::function<void()> f) {
        return QObject::connect(model, &NotificationsModel::changed, c, std::move(f));
    };

    auto *banners = bindTo(new QCheckBox(tr("Show a banner when runs finish or fail")),
        PaneValue<bool>([model] { return model->bannersEnabled(); },
            [model](const bool &on) { model->setBannersEnabled(on); }, observe));
    auto *openSettings = new QPushButton(tr("Open Settings"));
    auto *notAllowed
        = PaneStyle::captionLabel(ShownText::ours(tr("Notifications aren't allowed for Pelorin.")));
    notAllowed->setWordWrap(true);
    // The button beside the sentence while both fit whole, else under it: a sentence wrapped beside
    // the button was given a height for another width and cut.
    auto *notAllowedRow = new StackingRow(6);
    notAllowedRow->box()->addWidget(sysGrow(notAllowed), 1);
    notAllowedRow->box()->addWidget(openSettings, 0, Qt::AlignLeft | Qt::AlignVCenter);
    Row { notAllowedRow, margins(0) }.attachTo(m_notAllowed);

    auto *events = new QWidget;
    auto *eventColumn = new QVBoxLayout(events);
    eventColumn->setContentsMargins(0, 0, 0, 0);
    for (const auto &[key, label] : NotificationsModel::events()) {
        auto *box = bindTo(new QCheckBox(label),
            PaneValue<bool>([model, key] { return model->prefs().events.value(key, true); },
                [model, key](const bool &on) {
                    auto prefs = model->prefs();
                    prefs.events.insert(key, on);
                    model->setPrefs(prefs);
                },
                observe));
        box->setObjectName(key);
        m_events.append(box);
        eventColumn->addWidget(box);
    }
    auto *dnd = notifyToggle(model, &P::dndEnabled, tr("Do not disturb"));
    m_from = notifyTimeEdit(model, &P::dndFrom);
    m_to = notifyTimeEdit(model, &P::dndTo);

    auto *sendEmail = notifyToggle(model, &P::emailEnabled, tr("Send email"));
    auto *emailTo = notifyText(model, &P::emailTo, QStringLiteral("you@example.com"));
    emailTo->setObjectName(QStringLiteral("emailTo"));
    auto *smtpHost = notifyText(model, &P::smtpHost, QStringLiteral("smtp.example.com"));
    smtpHost->setObjectName(QStringLiteral("smtpHost"));
    auto *port = new IntField(ShownText::ours(tr("Port")),
        PaneValue<int>([model] { return int(std::clamp<qint64>(model->prefs().smtpPort, INT_MIN, INT_MAX)); },
            [model](const int &value) {
                auto prefs = model->prefs();
                prefs.smtpPort = value;
                model->setPrefs(prefs);
            },
            observe),
        1, 65535);
    auto *tls = notifyToggle(model, &P::smtpSecure, tr("Use TLS (port 465)"));
    auto *user = notifyText(model, &P::smtpUser, QString());
    auto *password = notifySecret(model, ShownText::ours(tr("Password")), std::nullopt,
        QStringLiteral("smtp"), &NotificationsModel::smtpPassword, &NotificationsModel::setSmtpPassword);
    password->setObjectName(QStringLiteral("smtpPassword"));
    m_tests[0].channel = QStringLiteral("email");
    m_tests[1].channel = QStringLiteral("discord");
    m_tests[2].channel = QStringLiteral("telegram");

    auto *discord = notifyToggle(model, &P::discordEnabled, tr("Post to Discord"));
    auto *webhook = notifySecret(model, ShownText::ours(tr("Webhook URL")),
        ShownText::ours(tr("Channel settings → Integrations → Webhooks")), QStringLiteral("discord"),
        &NotificationsModel::webhookUrl, &NotificationsModel::setWebhookUrl);
    webhook->setObjectName(QStringLiteral("webhookUrl"));
    auto *telegram = notifyToggle(model, &P::telegramEnabled, tr("Send to Telegram"));
    auto *botToken
        = notifySecret(model, ShownText::ours(tr("Bot token")), ShownText::ours(tr("From @BotFather")),
            QStringLiteral("telegram"), &NotificationsModel::botToken, &NotificationsModel::setBotToken);
    botToken->setObjectName(QStringLiteral("botToken"));
    auto *chatId = notifyText(model, &P::chatId, QStringLiteral("123456789"));

    m_actions = PaneActions::forState(model->state(), [model] { model->startSave(); });
    m_problem->setObjectName(QStringLiteral("problem"));

    auto *content = new QWidget;
    PaneStyle::attachForm(content,
        Column { Group { ShownText::ours(tr("This computer")),
                     Column { banners, m_notAllowed,
                         PaneStyle::captionLabel(ShownText::ours(
                             tr("Banners come from this app. The channels below are sent by the "
                                "runner, even when this app is closed."))) } },
            Group { ShownText::ours(tr("Events")), Column { events } },
            Group { ShownText(),
                Column { dnd,
                    Form { ShownText::ours(tr("From")), m_from, br, ShownText::ours(tr("To")), m_to },
                    PaneStyle::captionLabel(
                        ShownText::ours(tr("Channels stay quiet between these times (runner's local time). "
                                           "Windows can cross midnight."))) } },
            Group { ShownText::ours(tr("Email")),
                Column { sendEmail,
                    Form { ShownText::ours(tr("Send to")), emailTo, br, ShownText::ours(tr("SMTP server")),
                        smtpHost, br, port, br, tls, br, ShownText::ours(tr("Username")), user, br,
                        password },
                    testRow(m_tests[0], tr("Send Test Email")),
                    PaneStyle::captionLabel(ShownText::ours(
                        tr("Gmail and most providers need an app password, not your account password."))) } },
            Group { ShownText::ours(tr("Discord")),
                Column { discord, webhook, testRow(m_tests[1], ShownText::ours(tr("Send Test Message"))) } },
            Group { ShownText::ours(tr("Telegram")),
                Column { telegram, botToken, Form { ShownText::ours(tr("Chat ID")), chatId },
                    testRow(m_tests[2], tr("Send Test Message")) } },
            Column { m_actions, m_problem } });

    m_gate = new RunnerPane(
        app, model->state(), [model](CancellationToken cancel) { return model->load(cancel); }, content);
    Column { m_gate, margins(0) }.attachTo(this);

    connect(openSettings, &QPushButton::clicked, this, [] {
        const auto command = NotificationsModel::settingsCommand(qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
        if (!command)
            return;
        const QString program = QStandardPaths::findExecutable(command->first);
        if (!program.isEmpty())
            QProcess::startDetached(program, command->second);
    });
    connect(model, &NotificationsModel::changed, this, &NotificationChannelsPane::refresh);
    connect(&model->state(), &PaneState::busyChanged, this, &NotificationChannelsPane::refresh);
    connect(&app.notifier(), &Notifier::authorizedChanged, this, &NotificationChannelsPane::refresh);
    refresh();
}

QWidget *NotificationChannelsPane::testRow(TestRow &row, const QString &title)
{
    row.result = new PaneTestResultLabel;
    row.button = new QPushButton(title);
    row.button->setObjectName(QStringLiteral("test-") + row.channel);
    NotificationsModel *model = m_model;
    const QString channel = row.channel;
    connect(row.button, &QPushButton::clicked, this, [model, channel] { model->startTest(channel); });
    return Row { row.result, Stretch(), row.button, margins(0) }.emerge();
}

QPushButton *NotificationChannelsPane::saveButton() const
{
    return m_actions->saveButton();
}

QPushButton *NotificationChannelsPane::testButton(const QString &channel) const
{
    for (const TestRow &row : m_tests) {
        if (row.channel == channel)
            return row.button;
    }
    return nullptr;
}

void NotificationChannelsPane::refresh()
{
    const NotificationsModel &model = *m_model;
    m_notAllowed->setVisible(!m_app.notifier().authorized());
    PaneStyle::setRowShown(m_from, model.prefs().dndEnabled);
    PaneStyle::setRowShown(m_to, model.prefs().dndEnabled);
    const auto problem = model.validationProblem();
    m_problem->setVisible(problem.has_value());
    m_problem->setText(problem.value_or(QString()));
    m_actions->setSaveDisabled(!model.dirty() || problem.has_value());
    const bool saving = model.state().isBusy(QStringLiteral("save"));
    for (const TestRow &row : m_tests) {
        const auto result = model.test(row.channel);
        row.result->setResult(result);
        const bool testing = result && result->kind == PaneTestResult::Kind::Testing;
        row.button->setEnabled(!model.testBlocked(row.channel) && !testing && !saving && !problem);
        row.button->setToolTip(model.testHelp());
    }
}

} // namespace Pelorin

#include "moc_NotificationChannelsPane.cpp"
