/*
 * Tests the permissions pane against a made-up desktop, and the real desktop's read and choice of
 * settings program on their own. PaneFixture hands the view a FakePermissions that answers from
 * the flags in a FakeDesktop and records there what it was asked to do. A test changes a flag,
 * moves the manual clock to the next pass and waits for the label to follow. Widgets are found by
 * object name, made of the row's name and a suffix such as "Status" or "Request", so those names
 * are part of what is tested.
 */
#include "ManualClock.h"
#include "Settings/PermissionsModel.h"
#include "Settings/PermissionsView.h"
#include "SettingsFixture.h"
#include "TestRegistry.h"
#include "Widgets/Theme.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace Pelorin;
using Permission = PlatformPermissions::Permission;

// Qt Test keeps column values in its meta-type system, so types used with addColumn and QFETCH are
// declared here, at file scope and before their first use.
Q_DECLARE_METATYPE(Permission)
Q_DECLARE_METATYPE(std::optional<SettingsCommand>)

namespace {

// The desktop as the tests set it: flags to read, and what the pane asked of it.
struct FakeDesktop
{
    bool accessibility = true;
    bool screenRecording = true;
    // Counts calls to isGranted for either permission, so one pass over both rows adds more than
    // one. Tests compare it with an earlier count, not with a fixed number.
    int reads = 0;
    QList<Permission> requested;
    QList<Permission> opened;
};

// Holds the desktop by reference because the view owns this object while the test goes on changing
// and reading the flags. The FakeDesktop must outlive it.
class FakePermissions final : public PlatformPermissions
{
public:
    explicit FakePermissions(FakeDesktop &desktop)
        : m_desktop(desktop)
    { }
    // Nothing is awaited here, so the answer never waits on the event loop and the cancellation
    // token has nothing to end.
    QCoro::Task<bool> isGranted(Permission permission, CancellationToken) override
    {
        ++m_desktop.reads;
        co_return permission == Permission::Accessibility ? m_desktop.accessibility
                                                          : m_desktop.screenRecording;
    }
    void request(Permission permission) override { m_desktop.requested.append(permission); }
    void openSettings(Permission permission) override { m_desktop.opened.append(permission); }

private:
    FakeDesktop &m_desktop;
};

// Fills granted once the read has ended, so has_value() tells whether it is over, whatever the
// answer. The optional and the desktop are references and must outlive the coroutine.
QCoro::Task<> readInto(PlatformPermissions &desktop, std::optional<bool> &granted, CancellationToken cancel)
{
    granted = co_await desktop.isGranted(Permission::Accessibility, cancel);
}

struct PaneFixture
{
    // The order of members matters: the view uses desktop and clock, so it is declared last, built
    // last and destroyed first.
    FakeDesktop desktop;
    Test::ManualClock clock;
    PermissionsView view { std::make_unique<FakePermissions>(desktop), clock };

    QString status(const QString &row)
    {
        // The label is used without a null check, so a renamed object name crashes the test
        // instead of failing a comparison.
        return view.findChild<QLabel *>(row + QStringLiteral("Status"))->text();
    }
    QPushButton *button(const QString &name) { return view.findChild<QPushButton *>(name); }
    bool requestShown(const QString &row)
    {
        // isVisibleTo asks whether the button would show if the view did, so the answer doesn't
        // depend on the view itself being on screen.
        return button(row + QStringLiteral("Request"))->isVisibleTo(&view);
    }
};

} // namespace

class tst_PermissionsView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowsFollowTheDesktopWhileShown()
    {
        PaneFixture p;
        p.view.resize(640, 360);
        p.view.show();
        QTRY_VERIFY(p.view.model().hasRead());
        QCOMPARE(p.status(QStringLiteral("accessibility")), QStringLiteral("Granted"));
        QCOMPARE(p.status(QStringLiteral("screenRecording")), QStringLiteral("Granted"));
        QVERIFY(!p.requestShown(QStringLiteral("accessibility")));
        QVERIFY(!p.requestShown(QStringLiteral("screenRecording")));
        QCOMPARE(p.view.findChild<QLabel *>(QStringLiteral("accessibilityStatus"))
                     ->palette()
                     .color(QPalette::WindowText),
            Theme::color(NamedColor::Green));

        // Revoked while open: the next pass, two seconds on, shows it.
        p.desktop.accessibility = false;
        // 1900 ms is just short of the two-second pass, so the old status must still stand; the
        // next 100 ms make it 2000. The new status is waited for, because it reaches the label
        // through the event loop.
        p.clock.advance(1900);
        QCOMPARE(p.status(QStringLiteral("accessibility")), QStringLiteral("Granted"));
        p.clock.advance(100);
        QTRY_COMPARE(p.status(QStringLiteral("accessibility")), QStringLiteral("Not granted"));
        QVERIFY(p.requestShown(QStringLiteral("accessibility")));
        QCOMPARE(p.view.findChild<QLabel *>(QStringLiteral("accessibilityStatus"))
                     ->palette()
                     .color(QPalette::WindowText),
            Theme::color(NamedColor::Red));
        Test::saveShotBothSchemes(p.view, QStringLiteral("permissions"));

        // A request changes nothing by itself.
        p.button(QStringLiteral("accessibilityRequest"))->click();
        // The fake records the request but leaves its flag alone. The row must go on showing what
        // was last read and not assume that asking was enough.
        QCOMPARE(p.desktop.requested, QList { Permission::Accessibility });
        QCOMPARE(p.status(QStringLiteral("accessibility")), QStringLiteral("Not granted"));

        // Hidden: no more reads. Shown again: an immediate read.
        p.view.hide();
        // The count is taken after hiding. The 10,000 ms that follow would hold five passes, so an
        // equal count shows that polling has stopped.
        const int reads = p.desktop.reads;
        p.clock.advance(10'000);
        QCOMPARE(p.desktop.reads, reads);
        // Changed while hidden, and the clock is not moved after show(), so the new status can
        // come only from the read made on showing.
        p.desktop.accessibility = true;
        p.view.show();
        QTRY_COMPARE(p.status(QStringLiteral("accessibility")), QStringLiteral("Granted"));
        QVERIFY(!p.requestShown(QStringLiteral("accessibility")));
    }

    void openSettingsWhateverTheStatusAndNoAutomationRow()
    {
        PaneFixture p;
        p.desktop.screenRecording = false;
        p.view.show();
        QTRY_VERIFY(p.view.model().hasRead());
        // Accessibility is granted and screen recording is not, yet both rows must open their
        // settings, each for its own permission and in the order clicked.
        p.button(QStringLiteral("accessibilityOpenSettings"))->click();
        p.button(QStringLiteral("screenRecordingOpenSettings"))->click();
        QCOMPARE(p.desktop.opened, QList({ Permission::Accessibility, Permission::ScreenRecording }));
        p.button(QStringLiteral("screenRecordingRequest"))->click();
        QCOMPARE(p.desktop.requested, QList { Permission::ScreenRecording });
        for (QLabel *label : p.view.findChildren<QLabel *>())
            QVERIFY2(!label->text().contains(QStringLiteral("Automation")), qPrintable(label->text()));
        // Two rows with two buttons each, Request and Open Settings. The hidden Request button of
        // the granted row is counted too.
        QCOMPARE(p.view.findChildren<QPushButton *>().size(), 4);
    }

    // The desktop's own read, with or without a session bus: it may be answered at once (no bus) or
    // on a later turn, which may never come to a pane being closed; a cancel ends it right away.
    void aCancelledReadOfTheDesktopEndsAtOnce()
    {
        const auto desktop = PlatformPermissions::forThisDesktop();
        CancellationSource source;
        std::optional<bool> cancelled;
        const auto first = readInto(*desktop, cancelled, source.token());
        source.cancel();
        // Checked with no event loop turn after cancel(), so the waiting read has to be resumed
        // and finished inside that call. Without a bus it may have been answered before the
        // cancel, which passes as well.
        QVERIFY(cancelled.has_value());

        std::optional<bool> answered; // whatever the desktop says
        const auto second = readInto(*desktop, answered, {});
        // Either answer will do, since it depends on the machine running the test; the read just
        // has to end when it isn't cancelled.
        QTRY_VERIFY(answered.has_value());
    }

    void settingsProgramComesFromTheDesktopName_data()
    {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<Permission>("permission");
        QTest::addColumn<std::optional<SettingsCommand>>("command");
        // Wraps the command in an optional so that its type matches the column exactly; a bare
        // SettingsCommand would be a different type and the row would be rejected.
        const auto command = [](const char *program, QStringList arguments) {
            return std::optional(SettingsCommand { QString::fromLatin1(program), std::move(arguments) });
        };
        QTest::newRow("GNOME accessibility") << "GNOME" << Permission::Accessibility
                                             << command("gnome-control-center", { "universal-access" });
        // The name may be a colon-separated list, searched from the left. In "ubuntu:GNOME" the
        // first entry isn't known, so GNOME decides and the result is its "privacy" page.
        QTest::newRow("Ubuntu's list, first known wins") << "ubuntu:GNOME" << Permission::ScreenRecording
                                                         << command("gnome-control-center", { "privacy" });
        QTest::newRow("KDE accessibility")
            << "KDE" << Permission::Accessibility << command("systemsettings", { "kcm_access" });
        QTest::newRow("KDE screen") << "KDE" << Permission::ScreenRecording << command("systemsettings", {});
        QTest::newRow("case ignored")
            << "xfce" << Permission::Accessibility << command("xfce4-accessibility-settings", {});
        // A desktop that isn't known gives an empty optional, so the caller can tell that there is
        // no program to start.
        QTest::newRow("unknown desktop")
            << "sway" << Permission::Accessibility << std::optional<SettingsCommand>();
        QTest::newRow("unset") << "" << Permission::Accessibility << std::optional<SettingsCommand>();
    }
    void settingsProgramComesFromTheDesktopName()
    {
        QFETCH(QString, desktop);
        QFETCH(Permission, permission);
        // QTEST compares the result with the "command" column of the current row, so that column
        // needs no QFETCH.
        QTEST(settingsCommand(desktop, permission), "command");
    }
};

PELORIN_TEST(tst_PermissionsView)
#include "tst_PermissionsView.moc"
