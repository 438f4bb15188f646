// Every text of the shell's surfaces stands out from its background in the light and the dark
// scheme: a colour taken from the palette once, or a palette role that rich text does not know,
// leaves a near-black line on the dark background.
#include "App/MainWindow.h"
#include "App/MenuBarContent.h"
#include "App/PelorinApp.h"
#include "Approvals/DesktopConfirmation.h"
#include "Approvals/DesktopConfirmationCenter.h"
#include "Approvals/DesktopConfirmationView.h"
#include "ShellHarness.h"
#include "TestRegistry.h"
#include "TextContrast.h"
#include "Widgets/Theme.h"

#include <QStyle>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;

class tst_TextContrast : public QObject
{
    Q_OBJECT

    static void measure(QWidget &window, const QString &what, bool dark)
    {
        const QStringList low = Test::lowContrastTexts(window);
        if (const QByteArray folder = qgetenv("PELORIN_SHOTS"); !folder.isEmpty())
            window.grab().save(
                QString::fromLocal8Bit(folder) + u'/' + what + (dark ? u"-dark.png"_s : u".png"_s));
        QVERIFY2(
            low.isEmpty(), qPrintable(what + (dark ? u" (dark): "_s : u" (light): "_s) + low.join(u", "_s)));
    }

    // A surface that lives through scheme changes (the desktop's scheme may change at any time).
    static void checkLive(QWidget &window, const QString &what)
    {
        for (const bool dark : { false, true, false }) {
            Theme::apply(dark);
            QCoreApplication::processEvents();
            measure(window, what, dark);
            if (QTest::currentTestFailed())
                return;
        }
    }

    // A sheet, built in the scheme of the moment it opens.
    static void checkBuilt(const std::function<std::unique_ptr<QWidget>()> &make, const QString &what)
    {
        for (const bool dark : { false, true }) {
            Theme::apply(dark);
            std::unique_ptr<QWidget> window = make();
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
            measure(*window, what, dark);
            if (QTest::currentTestFailed())
                return;
        }
    }

private Q_SLOTS:
    void cleanup() { Theme::apply(false); }

    void trayPanelTexts()
    {
        // The shell builds the panel before the appearance is applied: under the style's own palette.
        QApplication::setPalette(QApplication::style()->standardPalette());
        Test::ShellHarness h;
        auto &app = h.make();
        app.showPanel(QPoint(200, 200));
        QVERIFY(QTest::qWaitForWindowExposed(app.panel()));
        checkLive(*app.panel(), u"tray panel"_s);
    }

    void mainAndSettingsWindowTexts()
    {
        QApplication::setPalette(QApplication::style()->standardPalette());
        Test::ShellHarness h;
        auto &app = h.running();
        QVERIFY(QTest::qWaitForWindowExposed(app.mainWindowWidget()));
        checkLive(*app.mainWindowWidget(), u"main window"_s);
        app.openSettings();
        QWidget *settings = app.settingsWindow();
        QVERIFY(QTest::qWaitForWindowExposed(settings));
        checkLive(*settings, u"settings window"_s);
    }

    void desktopApprovalTexts()
    {
        Test::ManualClock clock;
        DesktopConfirmationCenter center;
        const auto confirmation = DesktopConfirmation::read(
            *JSONValue::parse(R"({"token":"t","action":"click","ruleName":"Ask before clicking",
                "reason":"The agent wants to press Send.","params":{"x":10,"y":20}})"),
            clock.now());
        QVERIFY(confirmation);
        checkBuilt(
            [&] { return std::make_unique<DesktopConfirmationView>(center, *confirmation, clock, nullptr); },
            u"desktop approval"_s);
    }
};

PELORIN_TEST(tst_TextContrast)
#include "tst_TextContrast.moc"
