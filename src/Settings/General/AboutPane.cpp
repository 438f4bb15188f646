#include "Settings/General/AboutPane.h"

#include "App/AppModel.h"
#include "PelorinKit/CloudSession.h"
#include "PelorinKit/PLFormat.h"
#include "Runner/RunnerEndpoint.h"
#include "Settings/General/AboutModel.h"
#include "Settings/SettingsForm.h"
#include "Shared/AppInfo.h"
#include "Update/AppUpdater.h"
#include "Widgets/Icons.h"
#include "Widgets/Pointer.h"
#include "Widgets/Theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

QProgressBar *smallSpinner(QWidget *parent)
{
    auto *spinner = new QProgressBar(parent);
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(48, 10);
    return spinner;
}

// A borderless button drawn as a link, with the pointing hand.
QPushButton *linkButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    makePlainPointerButton(button);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, palette.color(QPalette::Link));
    button->setPalette(palette);
    return button;
}

void setTint(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

} // namespace

AboutPane::AboutPane(AppModel &model, DiagnosticsExporter exportDiagnostics, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_about(new AboutModel(model, this))
    , m_export(std::move(exportDiagnostics))
{
    SettingsForm::install(this, { identitySection(), updateSection(), privacySection(), linksSection() });
    connect(m_about, &AboutModel::changed, this, &AboutPane::refresh);
    connect(&model.updater(), &AppUpdater::canCheckChanged, this, &AboutPane::refreshUpdater);
    connect(&model.updater(), &AppUpdater::settingsChanged, this, &AboutPane::refreshUpdater);
    m_clockTick.setInterval(1000);
    connect(&m_clockTick, &QTimer::timeout, this, &AboutPane::refreshUpdater);
    refresh();
    refreshUpdater();
}

AboutPane::~AboutPane() = default;

bool AboutPane::openReleasePage(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if ((scheme != u"http"_s && scheme != u"https"_s) || url.host().isEmpty())
        return false;
    return QDesktopServices::openUrl(url);
}

QWidget *AboutPane::identitySection()
{
    auto *section = new SettingsSection({});
    auto *identity = new QWidget;
    auto *row = new QHBoxLayout(identity);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(14);
    auto *icon = new QLabel(identity);
    const QIcon appIcon = qApp->windowIcon().isNull() ? Icons::get(u"info.circle"_s) : qApp->windowIcon();
    icon->setPixmap(appIcon.pixmap(56, 56));
    row->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto *name = SettingsForm::plainLabel(u"Pelorin"_s, identity);
    QFont nameFont = name->font();
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.6);
    nameFont.setWeight(QFont::DemiBold);
    name->setFont(nameFont);
    auto *version
        = SettingsForm::plainLabel(u"Version %1 (%2)"_s.arg(AppInfo::version(), AppInfo::build()), identity);
    version->setObjectName(u"appVersion"_s);
    version->setForegroundRole(QPalette::PlaceholderText);
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_runnerVersion = SettingsForm::plainLabel({}, identity);
    m_runnerVersion->setObjectName(u"runnerVersion"_s);
    m_runnerVersion->setForegroundRole(QPalette::PlaceholderText);
    texts->addWidget(name);
    texts->addWidget(version);
    texts->addWidget(m_runnerVersion);
    row->addLayout(texts, 1);
    section->addWide(identity);
    return section;
}

QWidget *AboutPane::updateSection()
{
    auto *section = new SettingsSection(u"Software update"_s);
    AppUpdater &updater = m_model.updater();
    if (updater.isEnabled()) {
        m_checkForUpdates = new QPushButton(u"Check for Updates…"_s);
        section->addRow(u"Updates"_s, m_checkForUpdates);
        m_autoCheck = new QCheckBox(u"Check for updates automatically"_s);
        m_autoDownload = new QCheckBox(u"Download and install updates automatically"_s);
        section->addWide(m_autoCheck);
        section->addWide(m_autoDownload);
        m_lastChecked = SettingsForm::plainLabel();
        m_lastChecked->setObjectName(u"lastChecked"_s);
        m_lastCheckedRow = section->addRow(u"Last checked"_s, m_lastChecked);
        connect(m_checkForUpdates, &QPushButton::clicked, &updater, &AppUpdater::checkForUpdates);
        connect(m_autoCheck, &QCheckBox::toggled, &updater, &AppUpdater::setAutomaticallyChecks);
        connect(m_autoDownload, &QCheckBox::toggled, &updater, &AppUpdater::setAutomaticallyDownloads);
        return section;
    }

    auto *notConfigured = SettingsForm::plainLabel(u"Not configured"_s);
    notConfigured->setForegroundRole(QPalette::PlaceholderText);
    section->addRow(u"Automatic updates"_s, notConfigured);
    auto *note = SettingsForm::caption(u"This build has no update feed, so the updater is off. You can still "
                                       u"look up a newer release on GitHub."_s);
    note->setWordWrap(true);
    section->addWide(note);

    auto *latest = new QWidget;
    auto *row = new QHBoxLayout(latest);
    row->setContentsMargins(0, 0, 0, 0);
    m_checking = smallSpinner(latest);
    m_releaseLabel = new QWidget(latest);
    auto *labelRow = new QHBoxLayout(m_releaseLabel);
    labelRow->setContentsMargins(0, 0, 0, 0);
    labelRow->setSpacing(4);
    m_releaseIcon = new QLabel(m_releaseLabel);
    m_releaseText = SettingsForm::plainLabel({}, m_releaseLabel);
    m_releaseText->setObjectName(u"releaseText"_s);
    m_releaseText->setWordWrap(true);
    m_releaseText->setMinimumWidth(220); // short texts on one line, long ones on two
    m_releaseText->setMaximumWidth(320);
    m_releaseText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_releaseText->setMaximumHeight(m_releaseText->fontMetrics().lineSpacing() * 2 + 2); // 2 lines
    m_releaseLink = linkButton({}, m_releaseLabel);
    m_releaseLink->setObjectName(u"releaseLink"_s);
    labelRow->addWidget(m_releaseIcon);
    labelRow->addWidget(m_releaseText);
    labelRow->addWidget(m_releaseLink);
    m_checkNow = new QPushButton(u"Check Now"_s, latest);
    row->addWidget(m_checking);
    row->addWidget(m_releaseLabel);
    row->addWidget(m_checkNow);
    section->addRow(u"Latest release"_s, latest);
    m_notes = SettingsForm::caption({});
    m_notes->setObjectName(u"releaseNotes"_s);
    m_notes->setWordWrap(true);
    m_notes->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_notes->setMaximumHeight(m_notes->fontMetrics().lineSpacing() * 8 + 2); // 8 lines
    m_notesRow = section->addWide(m_notes);
    connect(m_checkNow, &QPushButton::clicked, this, [this] { detach(m_about->checkRelease()); });
    connect(m_releaseLink, &QPushButton::clicked, this, [this] {
        if (const auto &release = m_about->release(); release && release->releasePage())
            openReleasePage(*release->releasePage());
    });
    return section;
}

QWidget *AboutPane::privacySection()
{
    auto *section = new SettingsSection(u"Privacy & diagnostics"_s);
    auto *reports = new QWidget;
    auto *column = new QVBoxLayout(reports);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    m_reportErrors = new QCheckBox(u"Send error reports"_s, reports);
    auto *detail = SettingsForm::caption(
        u"Crashes, runner failures (HTTP 5xx, unexpected exits) and Cloud errors go to the Pelorin team. "
        u"Reports never include passwords, keys, tokens or request bodies."_s,
        reports);
    detail->setWordWrap(true);
    detail->setContentsMargins(22, 0, 0, 0);
    column->addWidget(m_reportErrors);
    column->addWidget(detail);
    section->addWide(reports);
    connect(m_reportErrors, &QCheckBox::toggled, m_about, &AboutModel::setReportErrors);

    m_exportButton = new QStackedWidget;
    auto *exportDiagnostics = new QPushButton(u"Export Diagnostics…"_s, m_exportButton);
    exportDiagnostics->setObjectName(u"exportDiagnostics"_s);
    m_exportButton->addWidget(exportDiagnostics);
    m_exportButton->addWidget(smallSpinner(m_exportButton));
    m_exportButton->setFixedSize(exportDiagnostics->sizeHint());
    exportDiagnostics->setEnabled(bool(m_export));
    section->addRow(u"Diagnostics"_s, m_exportButton);
    connect(exportDiagnostics, &QPushButton::clicked, this, [this] {
        DiagnosticsExporter exporter = m_export;
        QPointer<QWidget> parent(this);
        // The export outlives the pane if it must; it then opens its dialogs without a parent.
        detach(m_about->exportDiagnostics([exporter, parent] { return exporter(parent.data()); }));
    });
    auto *note
        = SettingsForm::caption(u"A text report of this launch's app log, crash reports and the runner's "
                                u"recent output, for support. Secrets are redacted."_s);
    note->setWordWrap(true);
    section->addWide(note);
    return section;
}

QWidget *AboutPane::linksSection()
{
    auto *section = new SettingsSection({});
    auto *documentation = linkButton(u"Documentation"_s, nullptr);
    documentation->setObjectName(u"documentation"_s);
    section->addWide(documentation, Qt::AlignLeft);
    auto *support = linkButton(u"Contact Support"_s, nullptr);
    support->setObjectName(u"contactSupport"_s);
    section->addWide(support, Qt::AlignLeft);
    const QString home = QDir::toNativeSeparators(RunnerEndpoint::pelorinHome());
    auto *folder = linkButton(home, nullptr);
    folder->setObjectName(u"dataFolder"_s);
    folder->setFont(SettingsForm::monospaced(0.92));
    section->addRow(u"Data folder"_s, folder);
    connect(documentation, &QPushButton::clicked, this, [this] {
        QUrl docs = m_model.cloud().baseURL();
        docs.setPath(docs.path().chopped(docs.path().endsWith(u'/') ? 1 : 0) + u"/docs"_s);
        openReleasePage(docs); // the same http(s) rule as every address we open
    });
    connect(
        support, &QPushButton::clicked, this, [] { QDesktopServices::openUrl(AppInfo::supportMailURL()); });
    connect(folder, &QPushButton::clicked, this,
        [home] { QDesktopServices::openUrl(QUrl::fromLocalFile(home)); });
    return section;
}

void AboutPane::refresh()
{
    const auto &version = m_about->runnerVersion();
    m_runnerVersion->setText(version ? u"Runner %1"_s.arg(*version) : QString());
    m_runnerVersion->setVisible(version.has_value());
    {
        const QSignalBlocker quiet(m_reportErrors);
        m_reportErrors->setChecked(m_about->reportErrors());
    }
    m_exportButton->setCurrentIndex(m_about->exporting() ? 1 : 0);
    if (!m_checkNow)
        return;
    m_checking->setVisible(m_about->checkingRelease());
    const auto &release = m_about->release();
    showRelease(!m_about->checkingRelease() && release ? &*release : nullptr);
    m_checkNow->setEnabled(m_about->canCheckRelease());
    const bool notes = release && release->hasUpdate && !release->notes.isEmpty();
    m_notes->setText(notes ? release->notes : QString());
    m_notesRow->setVisible(notes);
}

void AboutPane::showRelease(const ReleaseCheck *check)
{
    m_releaseLabel->setVisible(check);
    if (!check)
        return;
    m_releaseIcon->hide();
    m_releaseLink->hide();
    m_releaseText->show();
    m_releaseText->setForegroundRole(QPalette::WindowText);
    setTint(m_releaseText, palette().color(QPalette::WindowText));
    if (check->error) {
        m_releaseText->setText(*check->error);
        m_releaseText->setForegroundRole(QPalette::PlaceholderText);
    } else if (check->hasUpdate && check->latest) {
        if (check->releasePage()) {
            m_releaseLink->setText(*check->latest + u" available ↗"_s);
            m_releaseLink->show();
            m_releaseText->hide();
        } else {
            m_releaseText->setText(*check->latest + u" available"_s);
        }
    } else {
        const QColor green = Theme::color(NamedColor::Green);
        m_releaseIcon->setPixmap(Icons::pixmap(
            u"checkmark.circle.fill"_s, m_releaseText->fontMetrics().height(), green, devicePixelRatioF()));
        m_releaseIcon->show();
        m_releaseText->setText(u"Up to date"_s);
        setTint(m_releaseText, green);
    }
}

void AboutPane::refreshUpdater()
{
    if (!m_checkForUpdates)
        return;
    AppUpdater &updater = m_model.updater();
    m_checkForUpdates->setEnabled(updater.canCheck());
    {
        const QSignalBlocker quietCheck(m_autoCheck);
        const QSignalBlocker quietDownload(m_autoDownload);
        m_autoCheck->setChecked(updater.automaticallyChecks());
        m_autoDownload->setChecked(updater.automaticallyDownloads());
    }
    m_autoDownload->setEnabled(updater.automaticallyChecks());
    const auto last = updater.lastCheckDate();
    m_lastChecked->setText(last ? PLFormat::relative(last, m_model.clock().now()) : QString());
    m_lastCheckedRow->setVisible(last.has_value());
}

void AboutPane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refreshUpdater();
    if (m_checkForUpdates)
        m_clockTick.start();
}

void AboutPane::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_clockTick.stop();
}

} // namespace Pelorin
