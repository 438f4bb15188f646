/*
 * Lays the About pane out once and then redraws it from state: refresh() follows the model and the
 * colour scheme, refreshUpdater() the updater and a one-second timer. Whether the build's updater
 * is enabled decides at construction which software-update section exists, so both functions test
 * a pointer before touching widgets that belong to one variant. Show and hide events tell the
 * model when to fetch the runner's version and run the timer only while it is needed. User actions
 * go to the model, the updater or the desktop's URL handler.
 */
#include "Settings/General/AboutPane.h"

#include "AppModel/AppModel.h"
#include "Panes/PaneBinding.h"
#include "Panes/PaneStyle.h"
#include "PelorinKit/CloudSession.h"
#include "PelorinKit/PLFormat.h"
#include "Runner/RunnerEndpoint.h"
#include "Settings/General/AboutModel.h"
#include "Shared/AppInfo.h"
#include "Shared/OutsideText.h"
#include "Update/AppUpdater.h"
#include "Widgets/ActionText.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/Icons.h"
#include "Widgets/Layout.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/Pointer.h"
#include "Widgets/Theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace Pelorin {

using namespace Layouting;

namespace {

QProgressBar *smallSpinner(QWidget *parent = nullptr)
{
    auto *spinner = new QProgressBar(parent);
    // An empty range of 0 to 0 puts QProgressBar in its busy mode, moving without a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(48, 10);
    return spinner;
}

// A borderless button drawn as a link, with the pointing hand.
QPushButton *linkButton(const QString &text)
{
    auto *button = new QPushButton(text);
    makePlainPointerButton(button);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, palette.color(QPalette::Link));
    button->setPalette(palette);
    return button;
}

// Writes the colour into the label's own palette, which from then on overrides the inherited one
// for this role. showRelease() undoes it by setting an empty palette.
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
    // The section functions create the widgets and set the members that refresh() and
    // refreshUpdater() use, so this has to come before the first calls to them at the end.
    PaneStyle::attachForm(this,
        Column { identitySection(), model.updater().isEnabled() ? updaterSection() : releaseCheckSection(),
            privacySection(), linksSection() });
    connect(m_about, &AboutModel::changed, this, &AboutPane::refresh);
    connect(&model.updater(), &AppUpdater::canCheckChanged, this, &AboutPane::refreshUpdater);
    connect(&model.updater(), &AppUpdater::settingsChanged, this, &AboutPane::refreshUpdater);
    // The "Up to date" colour and icon are fixed when they are drawn, so a change of scheme needs
    // another refresh().
    connect(&Theme::instance(), &Theme::schemeChanged, this, &AboutPane::refresh);
    // Only the interval is set here; showEvent() starts the timer.
    m_clockTick.setInterval(1000);
    connect(&m_clockTick, &QTimer::timeout, this, &AboutPane::refreshUpdater);
    refresh();
    refreshUpdater();
}

AboutPane::~AboutPane() = default;

// Opens web addresses only, and returns false both for a refused address and when the desktop
// could not open it. A release page comes from a reply and openUrl() would pass on other schemes
// as well: a file: address fails the scheme test, an https: one without a host fails the second.
bool AboutPane::openReleasePage(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if ((scheme != u"http"_s && scheme != u"https"_s) || url.host().isEmpty())
        return false;
    return QDesktopServices::openUrl(url);
}

Group AboutPane::identitySection()
{
    QLabel *icon = nullptr;
    if (qApp->windowIcon().isNull()) { // a symbol in the scheme's colours stands in
        icon = PaneStyle::symbolLabel(u"info.circle"_s, NamedColor::Secondary, 56);
    } else {
        icon = new QLabel;
        icon->setPixmap(qApp->windowIcon().pixmap(56, 56));
    }
    auto *name = PaneStyle::plainLabel(ShownText::ours(u"Pelorin"_s));
    QFont nameFont = name->font();
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.6);
    nameFont.setWeight(QFont::DemiBold);
    name->setFont(nameFont);
    auto *version = PaneStyle::secondaryLabel(
        ShownText::ours(tr("Version %1 (%2)").arg(AppInfo::version(), AppInfo::build())));
    version->setObjectName(u"appVersion"_s);
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Starts empty; refresh() fills it and the banner below it, and hides whichever has nothing to
    // say.
    m_runnerVersion = PaneStyle::secondaryLabel(ShownText());
    m_runnerVersion->setObjectName(u"runnerVersion"_s);
    m_runnerVersion->setFont(Theme::callout(m_runnerVersion->font()));
    m_versionError = new ErrorBanner(u"Settings/General/AboutPane.cpp"_s);
    m_versionError->setObjectName(u"runnerVersionError"_s);
    m_versionError->hide();
    return Group { ShownText(),
        Form { Row { margins(0, 4, 0, 4), spacing(14), icon,
            Column { spacing(3), name, version, m_runnerVersion, m_versionError } } } };
}

Group AboutPane::updaterSection()
{
    m_checkForUpdates = new QPushButton(tr("Check for Updates…"));
    // Both check boxes are bound to the updater's own settings, so they also follow a change made
    // elsewhere. refreshUpdater() only decides whether the second one is enabled.
    m_autoCheck = bindTo(new QCheckBox(tr("Check for updates automatically")), m_about->automaticChecks());
    m_autoDownload = bindTo(
        new QCheckBox(tr("Download and install updates automatically")), m_about->automaticDownloads());
    m_lastChecked = PaneStyle::valueLabel(u"lastChecked"_s);
    connect(m_checkForUpdates, &QPushButton::clicked, &m_model.updater(), &AppUpdater::checkForUpdates);
    return Group { ShownText::ours(tr("Software update")),
        Form { ShownText::ours(tr("Updates")), Stretch(), m_checkForUpdates, br, m_autoCheck, br,
            m_autoDownload, br, ShownText::ours(tr("Last checked")), m_lastChecked } };
}

// The section for builds whose updater is off. It only creates the widgets; refresh() and
// showRelease() decide which of them show. updaterSection() never runs in such a pane, so
// m_checkForUpdates stays unset.
Group AboutPane::releaseCheckSection()
{
    m_checking = smallSpinner();
    m_releaseIcon = new QLabel;
    m_releaseText = PaneStyle::plainLabel(ShownText());
    m_releaseText->setObjectName(u"releaseText"_s);
    m_releaseText->setWordWrap(true);
    m_releaseText->setMinimumWidth(220); // short texts on one line, long ones on two
    m_releaseText->setMaximumWidth(320);
    m_releaseText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PaneStyle::limitLines(m_releaseText, 2);
    m_releaseLink = linkButton(QString());
    m_releaseLink->setObjectName(u"releaseLink"_s);
    // Icon, text and link are gathered in one widget, so showRelease() can hide the whole result
    // at once.
    m_releaseLabel = Row { spacing(4), m_releaseIcon, m_releaseText, m_releaseLink }.emerge();
    m_checkNow = new QPushButton(tr("Check Now"));
    m_notes = PaneStyle::captionLabel(ShownText());
    m_notes->setObjectName(u"releaseNotes"_s);
    m_notes->setTextInteractionFlags(Qt::TextSelectableByMouse);
    PaneStyle::limitLines(m_notes, 8);
    connect(m_checkNow, &QPushButton::clicked, this, [this] { detach(m_about->checkRelease()); });
    connect(m_releaseLink, &QPushButton::clicked, this, [this] {
        // Reads the result at the click, since a later check may have replaced the one the link
        // was made for. The page is optional as well, hence the second test.
        if (const auto &release = m_about->release(); release && release->releasePage())
            openReleasePage(*release->releasePage());
    });
    return Group { ShownText::ours(tr("Software update")),
        Form { ShownText::ours(tr("Automatic updates")), Stretch(),
            PaneStyle::secondaryLabel(ShownText::ours(tr("Not configured"))), br,
            PaneStyle::captionLabel(
                ShownText::ours(tr("This build has no update feed, so the updater is off. You can still "
                                   "look up a newer release on GitHub."))),
            br, ShownText::ours(tr("Latest release")), Stretch(), m_checking, m_releaseLabel, m_checkNow, br,
            m_notes } };
}

Group AboutPane::privacySection()
{
    m_reportErrors = bindTo(new QCheckBox(tr("Send error reports")), m_about->reportErrorsValue());
    auto *detail = PaneStyle::captionLabel(ShownText::ours(
        tr("Crashes, runner failures (HTTP 5xx, unexpected exits) and Cloud errors go to the Pelorin team. "
           "Reports never include passwords, keys, tokens or request bodies.")));
    detail->setContentsMargins(22, 0, 0, 0); // under the check box's text
    m_exportButton = new QPushButton(tr("Export Diagnostics…"));
    m_exportButton->setObjectName(u"exportDiagnostics"_s);
    m_exportButton->setMinimumWidth(m_exportButton->sizeHint().width()); // keeps its width while busy
    // A child of the button, centred on it by the row below, so it appears where refresh() has
    // emptied the label.
    m_exporting = new BusyIndicator(14, m_exportButton);
    Row { align(m_exporting, Qt::AlignCenter) }.attachTo(m_exportButton);
    connect(m_exportButton, &QPushButton::clicked, this, [this] {
        // Copies, so that the closure never reaches through `this`: the exporter stays callable
        // after the pane has gone, and the QPointer turns null by itself.
        DiagnosticsExporter exporter = m_export;
        QPointer<QWidget> parent(this);
        // The export outlives the pane if it must; it then opens its dialogs without a parent.
        detach(m_about->exportDiagnostics([exporter, parent] { return exporter(parent.data()); }));
    });
    // "&&": a group title has no mnemonic.
    return Group { ShownText::ours(tr("Privacy && diagnostics")),
        Form { m_reportErrors, br, detail, br, ShownText::ours(tr("Diagnostics")), Stretch(), m_exportButton,
            br,
            PaneStyle::captionLabel(
                ShownText::ours(tr("A text report of this launch's app log, crash reports and the "
                                   "runner's recent output, for support. Secrets are redacted."))) } };
}

Group AboutPane::linksSection()
{
    auto *documentation = linkButton(tr("Documentation"));
    documentation->setObjectName(u"documentation"_s);
    auto *support = linkButton(tr("Contact Support"));
    support->setObjectName(u"contactSupport"_s);
    const QString home = QDir::toNativeSeparators(RunnerEndpoint::pelorinHome());
    auto *folder = linkButton(home);
    folder->setObjectName(u"dataFolder"_s);
    folder->setFont(PaneStyle::monospaced(0.92));
    connect(documentation, &QPushButton::clicked, this, [this] {
        QUrl docs = m_model.cloud().baseURL();
        // Drops one trailing slash before adding the page, so no double slash appears: "/app/" and
        // "/app" both give "/app/docs", and "/" or an empty path gives "/docs". The base address
        // is read at the click and not when the pane is built.
        docs.setPath(docs.path().chopped(docs.path().endsWith(u'/') ? 1 : 0) + u"/docs"_s);
        openReleasePage(docs); // the same http(s) rule as every address we open
    });
    connect(
        support, &QPushButton::clicked, this, [] { QDesktopServices::openUrl(AppInfo::supportMailURL()); });
    // Opened directly, since openReleasePage() would refuse a file: address. fromLocalFile()
    // accepts native separators, so the path shown on the button can be used as it is.
    connect(folder, &QPushButton::clicked, this,
        [home] { QDesktopServices::openUrl(QUrl::fromLocalFile(home)); });
    return Group { ShownText(),
        Form { Row { documentation, Stretch() }, br, Row { support, Stretch() }, br,
            ShownText::ours(tr("Data folder")), Stretch(), folder } };
}

// Brings everything that depends on the model up to date, whatever changed. The part after the
// m_checkNow test concerns the release check alone.
void AboutPane::refresh()
{
    const auto &version = m_about->runnerVersion();
    m_runnerVersion->setText(version ? OutsideText::sentence(tr("Runner %1"), *version) : QString());
    m_runnerVersion->setVisible(version.has_value());
    // A failed read says so; Retry only where asking again can help (not after the session ended).
    const auto &versionError = m_about->versionError();
    if (versionError)
        m_versionError->setMessage(*versionError);
    m_versionError->setRetry(versionError && !m_about->versionErrorEndedSession()
            ? std::function<void()>([this] { m_about->reloadVersion(); })
            : std::function<void()>());
    m_versionError->setVisible(versionError.has_value());
    // While exporting, a spinner in place of the label.
    m_exportButton->setText(m_about->exporting() ? QString() : tr("Export Diagnostics…"));
    m_exporting->setVisible(m_about->exporting());
    // A pane built without an exporter keeps the button disabled for good.
    m_exportButton->setEnabled(m_export && !m_about->exporting());
    // Unset when the updater section was built instead, and then none of the widgets below exist.
    if (!m_checkNow)
        return;
    m_checking->setVisible(m_about->checkingRelease());
    const auto &release = m_about->release();
    // While a check runs the previous result is hidden and the spinner stands alone, although the
    // model still holds that result. The pointer goes into the model's optional and is used only
    // during this call.
    showRelease(!m_about->checkingRelease() && release ? &*release : nullptr);
    m_checkNow->setEnabled(m_about->canCheckRelease());
    // Notes need an update as well as a text. They follow release() alone, so they stay up while a
    // repeated check runs.
    const bool notes = release && release->hasUpdate && !release->notes.isEmpty();
    m_notes->setText(notes ? release->notes.wrapped(OutsideText::shownLimit, 8) : QString());
    PaneStyle::setRowShown(m_notes, notes);
}

// Shows one result, or hides the row on null. The same widgets serve an error, an update with a
// page (a link), an update without one (plain text) and "Up to date", so whatever the last result
// left behind is reset first.
void AboutPane::showRelease(const ReleaseCheck *check)
{
    m_releaseLabel->setVisible(check);
    if (!check)
        return;
    m_releaseIcon->hide();
    m_releaseLink->hide();
    m_releaseText->show();
    // Both resets are needed: the palette takes back the green tint, the role takes back the
    // error's placeholder colour. Without the second, "Up to date" after an error would stay grey,
    // because setTint() only changes WindowText.
    m_releaseText->setPalette(QPalette()); // the pane's colours again
    m_releaseText->setForegroundRole(QPalette::WindowText);
    if (check->error) {
        m_releaseText->setText(check->error->wrapped());
        m_releaseText->setForegroundRole(QPalette::PlaceholderText);
    } else if (check->hasUpdate && check->latest) {
        // With a page to open, the link takes the place of the text; otherwise the same news
        // appears as text that cannot be clicked.
        if (check->releasePage()) {
            m_releaseLink->setText(actionText(OutsideText::sentence(tr("%1 available ↗"), *check->latest)));
            m_releaseLink->show();
            m_releaseText->hide();
        } else {
            m_releaseText->setText(OutsideText::sentence(tr("%1 available"), *check->latest));
        }
    } else {
        const QColor green = Theme::color(NamedColor::Green);
        // Drawn at the text's height and for this screen's pixel ratio, so the icon matches the
        // line beside it and stays sharp.
        m_releaseIcon->setPixmap(Icons::pixmap(
            u"checkmark.circle.fill"_s, m_releaseText->fontMetrics().height(), green, devicePixelRatioF()));
        m_releaseIcon->show();
        m_releaseText->setText(tr("Up to date"));
        setTint(m_releaseText, green);
    }
    // The row would otherwise keep one line's height and cut a wrapped text at both ends.
    const int lines = m_releaseText->heightForWidth(m_releaseText->maximumWidth());
    // `lines` is a height in pixels, not a count: what the text needs at its full width of 320. A
    // text that needs more than the maximum height gets that maximum, so the minimum never exceeds
    // it.
    m_releaseText->setMinimumHeight(qMin(lines, m_releaseText->maximumHeight()));
}

// Runs on the updater's signals, when the pane is shown and on each tick of the timer, which keeps
// the relative time moving while nothing else changes.
void AboutPane::refreshUpdater()
{
    if (!m_checkForUpdates)
        return;
    AppUpdater &updater = m_model.updater();
    m_checkForUpdates->setEnabled(updater.canCheck());
    // Automatic downloads depend on automatic checks, so the box is disabled, with its setting
    // left alone, while those are off.
    m_autoDownload->setEnabled(updater.automaticallyChecks());
    const auto last = updater.lastCheckDate();
    // Before the first check there is no date, and the whole row is hidden instead of showing an
    // empty value.
    m_lastChecked->setText(last ? PLFormat::relative(last, m_model.clock().now()) : QString());
    PaneStyle::setRowShown(m_lastChecked, last.has_value());
}

void AboutPane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Starts the version fetch. A show event can come again, for instance when the window is
    // restored; the model ignores a repeated state.
    m_about->setOnScreen(true);
    // The time text may be old after a spell off screen, and the timer's first tick comes only
    // after a second.
    refreshUpdater();
    if (m_checkForUpdates)
        m_clockTick.start();
}

void AboutPane::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Cancels a fetch still under way; the next show starts a new one. Stopping the timer below
    // does nothing in a pane that never started it.
    m_about->setOnScreen(false);
    m_clockTick.stop();
}

} // namespace Pelorin

#include "moc_AboutPane.cpp"
