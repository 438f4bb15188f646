#include "App/NavGroup.h"
#include "AppModel/SidebarItem.h"
#include "Settings/SettingsPane.h"
#include "Shared/ActionError.h"
#include "Shared/Log.h"
#include "Shared/RunStatus.h"
#include "Shared/TitleCase.h"
#include "TestRegistry.h"
#include "Widgets/ActionErrorAlert.h"
#include "Widgets/Badges.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/Pointer.h"
#include "Widgets/RadioGroup.h"
#include "Widgets/RefreshButton.h"
#include "Widgets/SegmentedControl.h"
#include "Widgets/SheetPresenter.h"
#include "Widgets/SystemColorScheme.h"
#include "Widgets/Theme.h"

#include "Workflows/WFStepCatalog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDBusVariant>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSpinBox>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

int bannerLines(const QString &needle)
{
    int n = 0;
    for (const Log::Entry &e : Log::recentEntries()) {
        if (e.category == Log::Category::UI && e.level == Log::Level::Error && e.message.contains(needle))
            ++n;
    }
    return n;
}

} // namespace

class tst_Components : public QObject
{
    Q_OBJECT

private Q_SLOTS:

    void everyDesignSymbolHasAnIcon()
    {
        QStringList missing;
        const auto check = [&](const QString &symbol) {
            if (!Icons::has(symbol))
                missing.append(symbol);
        };
        for (SidebarItem item : SidebarItems::all())
            check(SidebarItems::symbol(item));
        for (NavGroup group : NavGroups::all())
            check(NavGroups::symbol(group));
        for (SettingsPane pane : SettingsCatalog::allPanes())
            check(SettingsCatalog::symbol(pane));
        for (const char *word :
            { "completed", "failed", "stopped", "skipped", "pending", "twofa_pending", "running" })
            check(RunStatus::symbol(QString::fromLatin1(word)));
        for (const WFStepKind &kind : WFStepCatalog::all())
            check(kind.symbol);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u", ")));
        // A list's toggles tell on from off by the symbol alone: a plain star is an outline.
        QVERIFY(Icons::pixmap(QStringLiteral("star"), 22, Qt::black).toImage()
            != Icons::pixmap(QStringLiteral("star.fill"), 22, Qt::black).toImage());
        QVERIFY(!Icons::has(QStringLiteral("no.such.symbol")));
        QVERIFY(Icons::get(QStringLiteral("no.such.symbol")).isNull());
        // Drawn in one colour: every opaque pixel is the tint.
        const QImage image = Icons::pixmap(QStringLiteral("gearshape"), 22, QColor(255, 0, 0)).toImage();
        bool drawn = false;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.alpha() == 255) {
                    drawn = true;
                    QCOMPARE(c.rgb(), qRgb(255, 0, 0));
                }
            }
        }
        QVERIFY(drawn);
    }

    // The menu bar's overflow icons are read only when drawn, and then look as Fusion draws them.
    void overflowIconsMatchFusion()
    {
        Theme::apply(Theme::isDark());
        std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        for (const auto pixmap :
            { QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton }) {
            const QIcon ours = qApp->style()->standardIcon(pixmap);
            const QIcon reference = fusion->standardIcon(pixmap);
            QVERIFY(!ours.isNull());
            QCOMPARE(ours.pixmap(QSize(16, 16)).toImage(), reference.pixmap(QSize(16, 16)).toImage());
            QCOMPARE(QIcon(ours).pixmap(QSize(32, 32)).toImage(), reference.pixmap(QSize(32, 32)).toImage());
        }
    }

    // Controls whose palettes are equal but each their own are drawn under one palette, so Qt's
    // pixmap cache keeps one drawing of them: each is still drawn in its own state's colours, as
    // Fusion draws it, whichever of them was drawn first.
    void controlsUnderEqualPalettesDrawAsTheirOwn()
    {
        Theme::apply(Theme::isDark());
        std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        const auto tinted = [] {
            QPalette palette = qApp->palette();
            palette.setColor(QPalette::Button, QColor(0x33, 0x66, 0x99));
            return palette;
        };
        const QList<std::pair<const char *, std::function<QWidget *()>>> controls {
            { "button", [] { return new QPushButton(QStringLiteral("Run again")); } },
            { "combo box",
                [] {
                    auto *combo = new QComboBox;
                    combo->addItem(QStringLiteral("Nightly"));
                    return combo;
                } },
            { "spin box", [] { return new QSpinBox; } },
        };
        for (const auto &[name, make] : controls) {
            for (const bool firstEnabled : { true, false }) {
                // One drawn first in the other state, then one in this state, then the reference.
                const auto draw = [&](bool enabled, QStyle *style) {
                    std::unique_ptr<QWidget> widget(make());
                    if (style)
                        widget->setStyle(style);
                    widget->setPalette(tinted());
                    widget->setEnabled(enabled);
                    widget->resize(120, 32);
                    return widget->grab().toImage();
                };
                draw(firstEnabled, nullptr);
                const QImage ours = draw(!firstEnabled, nullptr);
                const QImage reference = draw(!firstEnabled, fusion.get());
                QVERIFY2(ours == reference,
                    qPrintable(QStringLiteral("%1, %2").arg(
                        QLatin1String(name), firstEnabled ? u"disabled"_qs : u"enabled"_qs)));
            }
        }
    }

    // A check box or radio button frame must stand out from the card it sits on in both schemes.
    void indicatorFramesShowInBothSchemes()
    {
        const bool wasDark = Theme::isDark();
        auto restore = qScopeGuard([&] { Theme::apply(wasDark); });
        for (const bool dark : { false, true }) {
            Theme::apply(dark);
            for (QAbstractButton *button :
                std::initializer_list<QAbstractButton *> { new QCheckBox, new QRadioButton }) {
                std::unique_ptr<QAbstractButton> owner(button);
                button->setAutoFillBackground(true);
                button->resize(button->sizeHint() + QSize(20, 0)); // room past the indicator: the window
                const QImage image = button->grab().toImage();
                const QColor background = image.pixelColor(image.width() - 1, image.height() / 2);
                int contrast = 0;
                for (int x = 0; x < image.width() - 20; ++x)
                    contrast = std::max(contrast,
                        std::abs(qGray(image.pixel(x, image.height() / 2)) - qGray(background.rgb())));
                QVERIFY2(contrast >= 40,
                    qPrintable(QStringLiteral("%1 in the %2 scheme: contrast %3")
                                   .arg(QString::fromLatin1(button->metaObject()->className()),
                                       dark ? u"dark" : u"light")
                                   .arg(contrast)));
            }
        }
    }

    // A plain text button built in one scheme keeps its text readable after the desktop switches
    // to the other (a style sheet would otherwise keep the first scheme's text colour).
    void plainButtonsFollowASchemeChange()
    {
        const bool wasDark = Theme::isDark();
        auto restore = qScopeGuard([&] { Theme::apply(wasDark); });
        for (const bool startDark : { false, true }) {
            Theme::apply(startDark);
            QWidget window;
            window.setAutoFillBackground(true);
            auto *layout = new QHBoxLayout(&window);
            auto *button = new QToolButton;
            button->setText(QStringLiteral("980.25"));
            makePlainPointerButton(button);
            layout->addWidget(button);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            Theme::apply(!startDark);
            QCoreApplication::processEvents();
            const QImage image = button->grab().toImage();
            const QColor background = Theme::windowBackground();
            int contrast = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    contrast
                        = std::max(contrast, std::abs(qGray(image.pixel(x, y)) - qGray(background.rgb())));
            QVERIFY2(contrast >= 100,
                qPrintable(QStringLiteral("switched to %1: contrast %2")
                               .arg(startDark ? QStringLiteral("light") : QStringLiteral("dark"))
                               .arg(contrast)));
        }
    }

    // A label made in a scheme's colour follows the scheme, until its view recolours it (a count
    // made grey as zero, green once it isn't): a change of scheme then keeps the view's colour
    // where it painted the scheme's grey over it.
    void recolouredLabelsKeepTheirViewsColour()
    {
        const bool wasDark = Theme::isDark();
        auto restore = qScopeGuard([&] { Theme::apply(wasDark); });
        Theme::apply(false);
        // The view follows the scheme itself, connected before it made the label.
        QObject view;
        std::unique_ptr<QLabel> count;
        const auto green = [&count] {
            QPalette palette = count->palette();
            palette.setColor(QPalette::WindowText, Theme::color(NamedColor::Green));
            count->setPalette(palette);
        };
        QObject::connect(&Theme::instance(), &Theme::schemeChanged, &view, green);
        std::unique_ptr<QLabel> plain(
            textLabel(ShownText::ours(QStringLiteral("0")), 1.0, QFont::Normal, Theme::secondaryLabel()));
        count.reset(
            textLabel(ShownText::ours(QStringLiteral("0")), 1.0, QFont::Normal, Theme::secondaryLabel()));
        green();
        for (const bool dark : { true, false }) {
            Theme::apply(dark);
            QCOMPARE(count->palette().color(QPalette::WindowText), Theme::color(NamedColor::Green));
            QCOMPARE(plain->palette().color(QPalette::WindowText), Theme::secondaryLabel());
        }
    }

    // The turning arrow goes round the same frames: a new icon at each frame would leave a copy of
    // its pixmap in Qt's pixmap cache for as long as a load runs.
    void refreshButtonTurnsThroughTheSameFrames()
    {
        RefreshButton button;
        button.show();
        button.setLoading(true);
        QList<qint64> frames { button.icon().cacheKey() };
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
            if (button.icon().cacheKey() != frames.last())
                frames.append(button.icon().cacheKey());
            return frames.size() > 30;
        }()),
            20000);
        QVERIFY(QSet<qint64>(frames.cbegin(), frames.cend()).size() <= 24); // 15 degrees a frame
        button.setLoading(false);
        QCOMPARE(button.toolTip(), QStringLiteral("Refresh"));
    }

    // Ctrl+R presses the button highest up in its key area, and only that one's tooltip names the
    // key: not a section's lower down, one beside the area, or one in a sheet over it. With the
    // page's button hidden, the section's is the one the key presses.
    void refreshKeyIsNamedByTheButtonItPresses()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *area = new QWidget;
        RefreshButton::setKeyArea(area);
        auto *areaLayout = new QVBoxLayout(area);
        auto *page = new RefreshButton;
        auto *section = new RefreshButton;
        section->setLive(true);
        areaLayout->addWidget(page);
        areaLayout->addWidget(section);
        auto *beside = new RefreshButton;
        layout->addWidget(beside);
        layout->addWidget(area);
        auto *sheet = new QDialog(section);
        auto *inSheet = new RefreshButton(sheet);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        sheet->show();
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        const auto hovered = [](RefreshButton *button) {
            QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
            QApplication::sendEvent(button, &help);
            return button->toolTip();
        };
        QCOMPARE(RefreshButton::keyTarget(area), page);
        QCOMPARE(hovered(page), QStringLiteral("Refresh (Ctrl+R)"));
        QCOMPARE(hovered(section), QStringLiteral("Refresh · live, refreshes every minute"));
        QCOMPARE(hovered(beside), QStringLiteral("Refresh"));
        QCOMPARE(hovered(inSheet), QStringLiteral("Refresh"));
        page->hide();
        QCOMPARE(RefreshButton::keyTarget(area), section);
        QCOMPARE(hovered(section), QStringLiteral("Refresh (Ctrl+R) · live, refreshes every minute"));
        QCOMPARE(hovered(inSheet), QStringLiteral("Refresh"));
        section->hide();
        QCOMPARE(RefreshButton::keyTarget(area), nullptr);
    }

    void badgesShowTheWordAsDesigned()
    {
        std::unique_ptr<Capsule> status(makeStatusBadge(Outside(QStringLiteral("twofa_pending"))));
        QCOMPARE(status->text(), QStringLiteral("Twofa Pending"));
        QCOMPARE(status->symbol(), QStringLiteral("key.fill"));
        QCOMPARE(status->tint(), Theme::color(NamedColor::Yellow));
        std::unique_ptr<Capsule> timedOut(makeStatusBadge(Outside(QStringLiteral("timed_out"))));
        QCOMPARE(timedOut->text(), QStringLiteral("Timed Out"));
        QCOMPARE(timedOut->tint(), Theme::color(NamedColor::Red));
        std::unique_ptr<Capsule> severity(makeSeverityBadge(Outside(QStringLiteral("high"))));
        QCOMPARE(severity->text(), QStringLiteral("High"));
        QVERIFY(severity->symbol().isEmpty());
        QVERIFY(status->toolTip().isEmpty());
    }

    // A status or severity of the runner's own shows its start on the badge, whole in its tooltip.
    void badgesShowAnUnknownWordsStart()
    {
        const QString word(1 << 20, u'z');
        std::unique_ptr<Capsule> status(makeStatusBadge(Outside(word)));
        std::unique_ptr<Capsule> severity(makeSeverityBadge(Outside(word)));
        for (Capsule *badge : { status.get(), severity.get() }) {
            QVERIFY2(badge->text().startsWith(u"Zzz") && badge->text().size() <= tagLimit,
                qPrintable(QString::number(badge->text().size())));
            QVERIFY(badge->sizeHint().width() < 400);
            QVERIFY(badge->toolTip().contains(u"zzz"));
        }
        QCOMPARE(status->text(), statusBadgeText(Outside(word)));
        QCOMPARE(severity->text(), severityBadgeText(Outside(word)));
    }

    // A word of the runner's vocabulary reads as a title; any other word shows as it came, never
    // recased, on a badge and in a cell alike.
    void onlyTheRunnersVocabularyIsTitleCased_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("severity");
        QTest::newRow("a status of two words") << u"timed_out"_s << u"Timed Out"_s << u"Timed_out"_s;
        QTest::newRow("a running run") << u"running"_s << u"Running"_s << u"Running"_s;
        QTest::newRow("markup") << u"<b>b</b><img src=x>"_s << u"<b>b</b><img src=x>"_s
                                << u"<b>b</b><img sr…"_s;
        QTest::newRow("capitals") << u"DEPLOY_PREVIEW"_s << u"Deploy Preview"_s << u"DEPLOY_PREVIEW"_s;
        QTest::newRow("another script") << u"\u00E9chec"_s << u"\u00E9chec"_s << u"\u00E9chec"_s;
    }
    void onlyTheRunnersVocabularyIsTitleCased()
    {
        QFETCH(QString, word);
        QFETCH(QString, status);
        QFETCH(QString, severity);
        QCOMPARE(statusTitle(Outside(word)), status);
        QCOMPARE(titleCased(Outside(word), u'_'), status);
        std::unique_ptr<Capsule> badge(makeStatusBadge(Outside(word)));
        QCOMPARE(badge->text(), status);
        std::unique_ptr<Capsule> severe(makeSeverityBadge(Outside(word)));
        QCOMPARE(severe->text(), severity);
    }

    // "&" in a choice's title is shown, not taken for a mnemonic that eats it.
    void choiceTitlesShowTheirAmpersands()
    {
        SegmentedControl segments;
        RadioGroup radios;
        for (ChoiceButtons *choices :
            { static_cast<ChoiceButtons *>(&segments), static_cast<ChoiceButtons *>(&radios) }) {
            choices->setOptions({ QStringLiteral("Live"), QStringLiteral("SLA & Labels") });
            QCOMPARE(
                choices->options(), QStringList({ QStringLiteral("Live"), QStringLiteral("SLA & Labels") }));
            const QList<QAbstractButton *> buttons = choices->findChildren<QAbstractButton *>();
            QCOMPARE(buttons.size(), 2);
            QCOMPARE(buttons.at(1)->text(), QStringLiteral("SLA && Labels"));
        }
    }

    // In a wider cell the segments stay one joined group at their natural width.
    void segmentsStayJoinedInAWideCell()
    {
        QWidget host;
        auto *row = new QHBoxLayout(&host);
        auto *segments = new SegmentedControl;
        segments->setOptions(
            { QStringLiteral("All"), QStringLiteral("Covered"), QStringLiteral("Untested") });
        row->addWidget(segments);
        host.resize(900, 60);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QCOMPARE(segments->width(), segments->sizeHint().width());
        QList<QAbstractButton *> buttons = segments->findChildren<QAbstractButton *>();
        std::sort(buttons.begin(), buttons.end(), [](auto *a, auto *b) { return a->x() < b->x(); });
        QCOMPARE(buttons.size(), 3);
        for (int i = 1; i < buttons.size(); ++i)
            QCOMPARE(buttons[i]->x(), buttons[i - 1]->geometry().right() + 1);
    }

    // A message as long as a runner's dump is redacted and logged from a worker thread: the line
    // comes, whole and without its secret, while the window goes on.
    void errorBannerLogsALongMessageRedacted()
    {
        QWidget host;
        auto *banner = new ErrorBanner(QStringLiteral("Logs/LogsView.cpp"), &host);
        const QString secret = QStringLiteral("ghp_AbCdEfGhIjKlMnOpQrStUvWxYz0123456789");
        banner->setMessage(Outside(QStringLiteral("long failure ") + QString(200'000, u'x') + u" token="
            + secret + QStringLiteral("\n-----BEGIN PRIVATE KEY-----\nMIIEvQIBADANBgkq")));
        host.show();
        QTRY_COMPARE(bannerLines(QStringLiteral("Error shown on LogsView.cpp: long failure")), 1);
        for (const Log::Entry &e : Log::recentEntries()) {
            QVERIFY(!e.message.contains(secret));
            QVERIFY(!e.message.contains(u"MIIEvQIBADANBgkq"));
        }
    }

    // A banner gone before its long message was redacted logs nothing, and nothing is written from a
    // worker once the run ends (such a write reached Qt Test's log as it closed, and crashed).
    void errorBannerGoneBeforeItsLongMessageLogsNothing()
    {
        {
            QWidget host;
            auto *banner = new ErrorBanner(QStringLiteral("Logs/LogsView.cpp"), &host);
            banner->setMessage(Outside(QStringLiteral("gone failure ") + QString(200'000, u'x')));
            host.show();
        }
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        for (const Log::Entry &e : Log::recentEntries())
            QVERIFY(!e.message.startsWith(u"Error shown on LogsView.cpp: gone failure"));
    }

    void errorBannerLogsOncePerShowingOrChange()
    {
        QWidget host;
        auto *banner = new ErrorBanner(QStringLiteral("Runs/RunsPage.cpp"), &host);
        banner->setMessage(Outside(QStringLiteral("first failure")));
        QCOMPARE(bannerLines(QStringLiteral("first failure")), 0);
        host.show();
        QCOMPARE(bannerLines(QStringLiteral("Error shown on RunsPage.cpp: first failure")), 1);
        banner->setMessage(Outside(QStringLiteral("first failure")));
        QCOMPARE(bannerLines(QStringLiteral("first failure")), 1);
        banner->setMessage(Outside(QStringLiteral("second failure")));
        QCOMPARE(bannerLines(QStringLiteral("second failure")), 1);
        banner->hide();
        banner->show();
        QCOMPARE(bannerLines(QStringLiteral("second failure")), 2);
        QCOMPARE(ErrorBanner::sourceName(QStringLiteral("//")), QStringLiteral("//"));

        // Shown before its message, as a page shows it and then fills it: one line, with the text.
        auto *early = new ErrorBanner(QStringLiteral("Cloud/CloudAppsView.cpp"), &host);
        early->hide();
        early->show();
        QCOMPARE(bannerLines(QStringLiteral("Error shown on CloudAppsView.cpp:")), 0);
        early->setMessage(Outside(QStringLiteral("Metrics store unavailable")));
        QCOMPARE(bannerLines(QStringLiteral("Error shown on CloudAppsView.cpp:")), 1);
        QCOMPARE(
            bannerLines(QStringLiteral("Error shown on CloudAppsView.cpp: Metrics store unavailable")), 1);
    }

    // A message longer than the banner holds shows its first whole lines and "…" where it is cut, never
    // a slice through its first and last lines; the whole stays its message and tooltip.
    void errorBannerShowsWholeLinesAndAnEllipsis_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("cut");
        QTest::newRow("two short lines") << QStringLiteral("Connection refused\nRetrying later") << false;
        QTest::newRow("five short lines")
            << QStringLiteral("Step failed\nat line 2\nat line 3\nat line 4\nat line 5") << true;
        QString words;
        for (int i = 0; i < 40; ++i)
            words += QStringLiteral("request%1 failed ").arg(i);
        QTest::newRow("one line that wraps past three") << words.trimmed() << true;
        QTest::newRow("five lines that wrap") << QStringList(5, words.first(120)).join(u'\n') << true;
    }

    void errorBannerShowsWholeLinesAndAnEllipsis()
    {
        QFETCH(QString, message);
        QFETCH(bool, cut);
        QWidget host;
        auto *column = new QVBoxLayout(&host);
        auto *banner = ErrorBanner::note(Outside(message).wrapped());
        column->addWidget(banner);
        column->addStretch();
        host.resize(420, 400);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        OutsideTextLabel *label = nullptr;
        for (QLabel *child : banner->findChildren<QLabel *>()) // it has no meta-object of its own
            label = label ? label : dynamic_cast<OutsideTextLabel *>(child);
        QVERIFY(label);
        OutsideTextLabel threeLines(ShownText::ours(QStringLiteral("1\n2\n3")));
        threeLines.setFont(label->font());
        QTRY_VERIFY2(label->heightForWidth(label->width()) <= label->height(),
            qPrintable(QStringLiteral("%1 of %2 px shown")
                           .arg(label->height())
                           .arg(label->heightForWidth(label->width()))));
        QVERIFY(label->height() <= threeLines.heightForWidth(label->width()));
        const QString shown = QString(label->text()).remove(u'\u200B');
        QCOMPARE(banner->message(), message);
        QCOMPARE(shown.endsWith(u'…'), cut);
        QCOMPARE(label->toolTip().isEmpty(), !cut);
        if (cut)
            QVERIFY2(message.startsWith(shown.chopped(1)), qPrintable(shown));
        else
            QCOMPARE(shown, message);
    }

    // A reload banner is made hidden with each page and most never show: its symbol is drawn when it
    // first shows, in the place it holds while hidden.
    void errorBannerDrawsItsSymbolWhenItFirstShows()
    {
        QWidget host;
        auto *banner = ErrorBanner::forReload(
            QStringLiteral("Runs/RunsPage.cpp"), [] {}, &host);
        auto *icon = banner->findChild<QLabel *>(QStringLiteral("errorBannerIcon"));
        QVERIFY(icon);
        host.show();
        QVERIFY(icon->pixmap().isNull());
        QCOMPARE(icon->size(), QSize(16, 16));
        banner->showReload(LoadState::failed(Outside(QStringLiteral("Connection refused")).wrapped()), true);
        QVERIFY(banner->isVisible());
        QVERIFY(!icon->pixmap().isNull());
        QCOMPARE(icon->pixmap().deviceIndependentSize(), QSizeF(16, 16));
        QCOMPARE(icon->size(), QSize(16, 16));
    }

    void loadingOverlayStates()
    {
        LoadingOverlay overlay(LoadingOverlay::Mode::Overlay, [] {});
        using S = LoadingOverlay::Showing;
        overlay.setState(LoadState::loading(), true);
        QCOMPARE(overlay.showing(), S::Spinner);
        overlay.setState(LoadState::failed(Outside(QStringLiteral("boom")).wrapped()), true);
        QCOMPARE(overlay.showing(), S::Failure);
        QCOMPARE(overlay.failureMessage(), QStringLiteral("boom"));
        overlay.setState(LoadState::failed(Outside(QStringLiteral("boom")).wrapped()), false);
        QCOMPARE(overlay.showing(), S::Nothing);
        overlay.setState(LoadState::loaded(), true);
        QCOMPARE(overlay.showing(), S::Empty);
        LoadingOverlay detail(LoadingOverlay::Mode::Detail, [] {});
        detail.setState(LoadState::loaded(), false);
        QCOMPARE(detail.showing(), S::Spinner);

        // A long failure wraps across the overlay, no line cut at its top or bottom.
        const QString error
            = QStringLiteral("The runner refused the request: the logs database is locked by "
                             "another process; close it or restart the runner, then try again.");
        overlay.setState(LoadState::failed(Outside(error).wrapped()), true);
        overlay.resize(420, 400);
        overlay.show();
        QVERIFY(QTest::qWaitForWindowExposed(&overlay));
        QLabel *message = nullptr;
        for (QLabel *label : overlay.findChildren<QLabel *>())
            if (label->text() == error)
                message = label;
        QVERIFY(message);
        QVERIFY(message->width() > 300);
        QVERIFY(message->height() >= message->heightForWidth(message->width()));
    }

    void listOverlayGivesWayToItsListOnceItHasRows()
    {
        auto *list = new QListWidget;
        auto *overlay = new LoadingOverlay(LoadingOverlay::Mode::Overlay, [] {});
        std::unique_ptr<QWidget> area(overlaid(list, overlay));
        area->resize(300, 200);
        area->show();
        QVERIFY(QTest::qWaitForWindowExposed(area.get()));
        const QPoint middle = area->rect().center();

        overlay->setListState(LoadState::loading(), true);
        QVERIFY(overlay->isVisible());
        QCOMPARE(overlay->geometry(), list->geometry());
        QVERIFY(overlay->isAncestorOf(area->childAt(middle)) || area->childAt(middle) == overlay);

        list->addItem(QStringLiteral("first"));
        overlay->setListState(LoadState::loaded(), false);
        QVERIFY(!overlay->isVisible());
        QVERIFY(list->isAncestorOf(area->childAt(middle)));

        overlay->setListState(LoadState::failed(Outside(QStringLiteral("boom")).wrapped()), true);
        QVERIFY(overlay->isVisible());
        QCOMPARE(overlay->showing(), LoadingOverlay::Showing::Failure);
    }

    void actionAlertEmptiesTheSlotOnOk()
    {
        QWidget page;
        page.show();
        ActionErrorSlot slot;
        ActionErrorAlert alert(slot, &page);
        QVERIFY(!alert.box());
        slot.show(ShownText::ours(QStringLiteral("Couldn't delete the project")),
            ShownText::ours(QStringLiteral("The runner is not reachable (x).")));
        QVERIFY(alert.box());
        QCOMPARE(alert.box()->text(), QStringLiteral("Couldn't delete the project"));
        alert.box()->button(QMessageBox::Ok)->click();
        QVERIFY(!slot.value());
        // The same texts again are a new value: the alert shows again.
        slot.show(ShownText::ours(QStringLiteral("Couldn't delete the project")),
            ShownText::ours(QStringLiteral("The runner is not reachable (x).")));
        QVERIFY(alert.box());
        slot.clear();
        QVERIFY(!alert.box());
    }

    void sheetsShowOneAtATime()
    {
        QWidget window;
        window.show();
        SheetPresenter sheets(&window);
        QStringList dismissed;
        const auto sheet = [&](const QString &id) {
            return SheetPresenter::Sheet { id, [](QWidget *parent) { return new QDialog(parent); },
                [&dismissed, id] { dismissed.append(id); } };
        };
        sheets.present(sheet(QStringLiteral("approval")));
        sheets.present(sheet(QStringLiteral("recovery")));
        QVERIFY(sheets.isShowing(QStringLiteral("approval")));
        QVERIFY(sheets.isQueued(QStringLiteral("recovery")));
        sheets.current()->reject();
        QCOMPARE(dismissed, QStringList { QStringLiteral("approval") });
        QTRY_VERIFY(sheets.isShowing(QStringLiteral("recovery")));
        sheets.withdraw(QStringLiteral("recovery"));
        QVERIFY(!sheets.current());
        QCOMPARE(dismissed.size(), 1);
    }

    // A sheet whose own content deletes it must not hold the line: the next one shows, and nothing
    // takes the deletion as the user's answer.
    void aSheetDeletedFromWithinLetsTheNextOneShow()
    {
        QWidget window;
        window.show();
        SheetPresenter sheets(&window);
        QStringList dismissed;
        const auto sheet = [&](const QString &id) {
            return SheetPresenter::Sheet { id, [](QWidget *parent) { return new QDialog(parent); },
                [&dismissed, id] { dismissed.append(id); } };
        };
        sheets.present(sheet(QStringLiteral("wizard")));
        sheets.present(sheet(QStringLiteral("recovery")));
        sheets.current()->deleteLater();
        QTRY_VERIFY(sheets.isShowing(QStringLiteral("recovery")));
        QVERIFY(sheets.current() && sheets.current()->isVisible());
        QVERIFY(!sheets.isQueued(QStringLiteral("wizard")));
        QVERIFY(dismissed.isEmpty());
        delete sheets.current();
        QVERIFY(!sheets.isShowing(QStringLiteral("recovery")));
        sheets.present(sheet(QStringLiteral("wizard")));
        QVERIFY(sheets.isShowing(QStringLiteral("wizard")));
    }

    void portalValuesAreUnwrapped_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("dark"); // -1: unusable
        QTest::newRow("ReadOne: uint 1") << QVariant::fromValue(1u) << 1;
        QTest::newRow("ReadOne: uint 2 is light") << QVariant::fromValue(2u) << 0;
        QTest::newRow("Read: variant in a variant")
            << QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(1u)))))
            << 1;
        QTest::newRow("wrong type") << QVariant(QStringLiteral("dark")) << -1;
    }
    void portalValuesAreUnwrapped()
    {
        QFETCH(QVariant, value);
        QFETCH(int, dark);
        const auto result = SystemColorScheme::darkFromReply(value);
        QCOMPARE(result ? int(*result) : -1, dark);
    }

    void noPortalFallsBackToThePlatformTheme()
    {
        // A bus that is not connected: the guess stands and it settles at once.
        SystemColorScheme scheme(QDBusConnection(QStringLiteral("none")));
        QCOMPARE(scheme.isDark(), Theme::platformPrefersDark());
        QVERIFY(!scheme.portalAnswered());
    }
};

PELORIN_TEST(tst_Components)
#include "tst_Components.moc"
