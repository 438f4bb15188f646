/*
 * Checks how a run's artifact paths are sorted into images and files, which action Open and Reveal
 * choose for a path, and how the pane shows the result. The path tests call RunArtifacts directly,
 * the action test against real files in a temporary home. The pane tests load a run from the fake
 * runner and pass in handlers that record what would be opened or revealed, so nothing reaches the
 * desktop. The run must be routed after start(), which sets a plain run of its own, and before
 * load().
 */
#include "RunDetailFixture.h"
#include "TestRegistry.h"

#include "RunDetail/RunArtifactsPane.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Kind = RunArtifacts::Action::Kind;

namespace {

// Creates missing parent folders and adds the extra permissions to those the file already has. It
// returns void because QVERIFY leaves the function it stands in with a plain return; a failure
// therefore ends this helper, not its caller, though the test is still marked failed.
void artifactsWrite(const QString &path, QFileDevice::Permissions extra = {})
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    if (extra)
        file.setPermissions(file.permissions() | extra);
}

} // namespace

class tst_RunArtifacts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void classification();
    void openAndReveal_data();
    void openAndReveal();
    void paneCardsAndZoom();
    void longNamesShowTheirStart();
};

void tst_RunArtifacts::classification()
{
    // The extension decides, whatever its case: a.PNG, b.JPEG and e.webp are images, in the order
    // given. The other four are files, including notes, which has no extension, so all seven paths
    // land in one list or the other.
    QList<Outside> artifacts;
    for (const char *path : { "runs/r1/a.PNG", "runs/r1/b.JPEG", "runs/r1/notes", "runs/r1/c.pdf",
             "runs/r1/d.tar.gz", "runs/r1/e.webp", "runs/r1/pages/home.html" })
        artifacts.append(Outside(QString::fromLatin1(path)));
    QCOMPARE(RunArtifacts::images(artifacts), (QList<Outside> { artifacts[0], artifacts[1], artifacts[5] }));
    QCOMPARE(RunArtifacts::files(artifacts).size(), 4);
    QCOMPARE(
        RunArtifacts::displayPath(Outside(QStringLiteral("runs/r1/logs/step-3.txt")), QStringLiteral("r1"))
            .wire(),
        QStringLiteral("logs/step-3.txt"));
    // Only the run's own folder is dropped from the displayed path; a path that lies elsewhere is
    // shown whole.
    QCOMPARE(RunArtifacts::displayPath(Outside(QStringLiteral("other/x.txt")), QStringLiteral("r1")).wire(),
        QStringLiteral("other/x.txt"));
    QCOMPARE(RunArtifacts::fileName(Outside(QStringLiteral("runs/r1/shots/a.png"))).wire(),
        QStringLiteral("a.png"));
    // Exactly 200 items fit without a note; the 201st brings it up.
    QVERIFY(!RunArtifacts::overflowNote(200));
    QCOMPARE(*RunArtifacts::overflowNote(201), QStringLiteral("Showing the first 200 of 201."));
    // The run id becomes one folder name under the home. An id of two dots or one with a slash
    // would name some other place, so it gives no folder.
    QVERIFY(!RunArtifacts::runFolder(QStringLiteral("/h"), QStringLiteral("..")));
    QVERIFY(!RunArtifacts::runFolder(QStringLiteral("/h"), QStringLiteral("a/b")));
}

void tst_RunArtifacts::openAndReveal_data()
{
    // Open and Reveal have a column each because they can differ for one path: gone.txt opens at
    // the runner's address but is still revealed.
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("open");
    QTest::addColumn<int>("reveal");
    QTest::newRow("a file of the run") << "runs/r1/report.html" << int(Kind::OpenFile) << int(Kind::Reveal);
    QTest::newRow("a subfolder's file")
        << "runs/r1/pages/home.html" << int(Kind::OpenFile) << int(Kind::Reveal);
    QTest::newRow("missing: the runner's address")
        << "runs/r1/gone.txt" << int(Kind::OpenUrl) << int(Kind::Reveal);
    // This resolves to secret.txt in the home, which the test does create, so the path is refused
    // for where it leads and not because the file is missing. The same goes for the other run's
    // file below.
    QTest::newRow("climbs out with ../")
        << "runs/r1/../../secret.txt" << int(Kind::Nothing) << int(Kind::Nothing);
    QTest::newRow("another run's file") << "runs/r2/other.txt" << int(Kind::Nothing) << int(Kind::Nothing);
    // The link's own path lies inside the run's folder; only following it to its target shows that
    // it leads out.
    QTest::newRow("symlink out") << "runs/r1/link.txt" << int(Kind::Nothing) << int(Kind::Nothing);
    // tool.sh is caught by its execute permission, app.desktop by its name, as it is written
    // without that permission. Opening either could run it, so Open only reveals it.
    QTest::newRow("executable: revealed") << "runs/r1/tool.sh" << int(Kind::Reveal) << int(Kind::Reveal);
    QTest::newRow("launcher: revealed") << "runs/r1/app.desktop" << int(Kind::Reveal) << int(Kind::Reveal);
    // Resolves to nope in the home, which doesn't exist. Unlike gone.txt, a missing file outside
    // the run's folder must not fall back to the runner's address.
    QTest::newRow("missing, climbing out")
        << "runs/r1/../../x/../nope" << int(Kind::Nothing) << int(Kind::Nothing);
}

void tst_RunArtifacts::openAndReveal()
{
    QFETCH(QString, path);
    QFETCH(int, open);
    QFETCH(int, reveal);
    QTemporaryDir home;
    const QString h = home.path();
    artifactsWrite(h + u"/runs/r1/report.html");
    artifactsWrite(h + u"/runs/r1/pages/home.html");
    artifactsWrite(h + u"/runs/r1/tool.sh", QFileDevice::ExeOwner);
    artifactsWrite(h + u"/runs/r1/app.desktop");
    artifactsWrite(h + u"/runs/r2/other.txt");
    artifactsWrite(h + u"/secret.txt");
    // QFile::link takes the target first and the name of the new link second.
    QVERIFY(QFile::link(h + u"/secret.txt", h + u"/runs/r1/link.txt"));
    const RunnerEndpoint endpoint(4000);
    const RunArtifacts::Action opened = RunArtifacts::open(h, QStringLiteral("r1"), path, endpoint);
    QCOMPARE(int(opened.kind), open);
    if (opened.kind == Kind::OpenUrl)
        QCOMPARE(opened.url.toString(), QStringLiteral("http://127.0.0.1:4000/artifacts/runs/r1/gone.txt"));
    // The temporary folder may itself be reached through a symlink, so the prefix is built from
    // its canonical path. The closing slash keeps a sibling such as runs/r10 from matching.
    if (opened.kind == Kind::OpenFile || opened.kind == Kind::Reveal)
        QVERIFY(opened.path.startsWith(QFileInfo(h).canonicalFilePath() + u"/runs/r1/"));
    QCOMPARE(int(RunArtifacts::reveal(h, QStringLiteral("r1"), path).kind), reveal);
}

void tst_RunArtifacts::paneCardsAndZoom()
{
    Test::RunDetailFixture f;
    QVERIFY(f.start(QStringLiteral("completed")));
    QStringList names;
    // 201 images are one more than the grid shows: it stops at 200 rows while the heading still
    // counts 201.
    for (int i = 0; i < 201; ++i)
        names.append(QStringLiteral("\"shot%1.png\"").arg(i));
    names.append(QStringLiteral("\"logs/a.txt\""));
    f.route(Test::detailRun(QStringLiteral("completed"), u"\"artifacts\":[" + names.join(u',') + u']'));
    RunDetailModel &model = f.make();
    QVERIFY(f.load());
    QList<QUrl> opened;
    QStringList revealed;
    RunArtifactsPane pane(model, *f.runner.supervisor,
        { [&opened](const QUrl &url) { opened.append(url); },
            [&revealed](const QString &p) { revealed.append(p); } });
    pane.resize(1000, 700);
    pane.show();
    QVERIFY(!pane.emptyView());
    QCOMPARE(pane.grid()->model()->rowCount(), 200);
    QCOMPARE(pane.screenshotsCard()->findChild<QLabel *>()->text(), QStringLiteral("Screenshots (201)"));
    bool note = false;
    for (QLabel *label : pane.screenshotsCard()->findChildren<QLabel *>())
        note = note || label->text() == u"Showing the first 200 of 201.";
    QVERIFY(note);
    QVERIFY(pane.filesCard());
    // A file not on disk opens at the runner's address.
    QTest::mouseClick(pane.filesCard()->findChild<QPushButton *>(QStringLiteral("open")), Qt::LeftButton);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first().path(), QStringLiteral("/artifacts/runs/r1/logs/a.txt"));
    // A tile opens the zoom sheet; Escape closes it and a second press opens it again.
    QTest::mouseClick(pane.grid()->viewport(), Qt::LeftButton, {},
        pane.grid()->visualRect(pane.grid()->model()->index(0, 0)).center());
    QVERIFY(pane.zoom());
    QTRY_VERIFY(pane.zoom()->isVisible());
    QTest::keyClick(pane.zoom(), Qt::Key_Escape);
    // The sheet may go away a turn after the key press, so its absence is polled for.
    QTRY_VERIFY(!pane.zoom());
    pane.openZoom(QStringLiteral("runs/r1/shot1.png"));
    QTRY_VERIFY(pane.zoom() && pane.zoom()->isVisible());
    pane.zoom()->closeButton()->click();
    QTRY_VERIFY(!pane.zoom());

    // The same pane stays up while the run is loaded again, so these checks cover its refresh.
    // With one text file the screenshots card goes; with no artifacts key at all the empty view
    // replaces both cards.
    f.route(Test::detailRun(QStringLiteral("completed"), R"("artifacts":["a.txt"])"));
    QVERIFY(f.load());
    QVERIFY(!pane.screenshotsCard());
    QVERIFY(pane.filesCard());
    QVERIFY(!pane.emptyView());
    f.route(Test::detailRun(QStringLiteral("completed")));
    QVERIFY(f.load());
    QVERIFY(pane.emptyView());
    QVERIFY(!pane.filesCard());
}

// A megabyte artifact name shows its start in the tile, the file row and the zoom sheet: the tile
// elided the whole name at every paint, the sheet took it whole as its title. Open still asks for
// the whole name.
void tst_RunArtifacts::longNamesShowTheirStart()
{
    Test::RunDetailFixture f;
    QVERIFY(f.start(QStringLiteral("completed")));
    // Both names are over a million characters long and keep their extension, so one goes to the
    // grid and the other to the file rows.
    const QString shot = u"shot"_s + QString(1 << 20, u'x') + u".png"_s;
    const QString file = u"logs/"_s + QString(1 << 20, u'y') + u".txt"_s;
    f.route(Test::detailRun(
        QStringLiteral("completed"), u"\"artifacts\":[\""_s + shot + u"\",\""_s + file + u"\"]"_s));
    RunDetailModel &model = f.make();
    QVERIFY(f.load());
    QList<QUrl> opened;
    RunArtifactsPane pane(model, *f.runner.supervisor,
        { [&opened](const QUrl &url) { opened.append(url); }, [](const QString &) {} });
    pane.resize(1000, 700);
    pane.show();
    QCOMPARE(model.artifacts().size(), 2);
    QVERIFY(pane.filesCard());
    QVERIFY(pane.grid());
    const QModelIndex tile = pane.grid()->model()->index(0, 0);
    QVERIFY(tile.data().toString().startsWith(u"shotxxx"));
    QVERIFY(tile.data().toString().size() < 2000);
    // Tooltips may be longer than labels, but they too must be far shorter than the name.
    for (QLabel *label : pane.findChildren<QLabel *>())
        QVERIFY2(label->text().size() < 2000 && label->toolTip().size() < 20000,
            qPrintable(label->text().left(40)));
    QTest::mouseClick(pane.filesCard()->findChild<QPushButton *>(QStringLiteral("open")), Qt::LeftButton);
    QCOMPARE(opened.size(), 1);
    // The address needs the full name: a shortened one would ask the runner for a file that
    // doesn't exist.
    QCOMPARE(opened.first().path(), u"/artifacts/runs/r1/"_s + file);

    QTest::mouseClick(pane.grid()->viewport(), Qt::LeftButton, {}, pane.grid()->visualRect(tile).center());
    QVERIFY(pane.zoom());
    QVERIFY(pane.zoom()->windowTitle().startsWith(u"shotxxx"));
    QVERIFY(pane.zoom()->windowTitle().size() < 2000);
    for (QLabel *label : pane.zoom()->findChildren<QLabel *>())
        QVERIFY(label->text().size() < 2000);
    pane.zoom()->closeButton()->click();
    QTRY_VERIFY(!pane.zoom());
}

PELORIN_TEST(tst_RunArtifacts)
#include "tst_RunArtifacts.moc"
