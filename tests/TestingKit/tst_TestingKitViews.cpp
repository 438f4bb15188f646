/*
 * Exercises the testing pages' widgets as a user would: it types, clicks and resizes, then reads
 * back signals, selections, the clipboard, files and painted pixels. Choosing a file, telling the
 * time and knowing today's date are passed in as functions or a manual clock, so no dialog opens
 * and no test depends on the day. Changes that a widget makes on a later turn of the event loop
 * are awaited with the QTRY macros, and those it must make at once are checked directly. Painting
 * is judged by comparing images or colours from the same run, not against stored pictures.
 */
#include "ManualClock.h"
#include "PageWidths.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"
#include "TestingKit/TestingCells.h"
#include "TestingKit/TestingDisplay.h"
#include "TestingKit/TestingFields.h"
#include "TestingKit/TestingFiles.h"
#include "TestingKit/TestingRoles.h"
#include "TestingKit/TestingTextSheet.h"
#include "TestingKit/TestingToast.h"
#include "TestingKit/TestingToastText.h"
#include "TextContrast.h"
#include "Widgets/TableColumns.h"
#include "Widgets/Theme.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {
// Sets the busy role even when it is false, so a later change alters an existing value. The item
// has no owner until it is put into a model, which then deletes it.
QStandardItem *cell(bool busy)
{
    auto *item = new QStandardItem(u"row"_s);
    item->setData(busy, TestingRoles::Busy);
    return item;
}
} // namespace

// Tests share the application's clipboard and theme. Each copies before it reads the clipboard,
// and the one that changes the theme puts the light one back at its end.
class tst_TestingKitViews : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pickerAddsCustomSizesOnlyWithinBounds()
    {
        TestingViewportPicker picker;
        QSignalSpy changed(&picker, &TestingViewportPicker::selectionChanged);
        // One check box for each preset, before anything is selected.
        QCOMPARE(picker.toggles().size(), 5);
        struct Step
        {
            const char *name;
            QString w, h;
            bool enabled;
        };
        // The three refused sizes come first. The last is allowed and stays in the fields, ready
        // for the click that follows the loop.
        const Step steps[] = {
            { "319 wide", u"319"_s, u"2160"_s, false },
            { "3841 wide", u"3841"_s, u"600"_s, false },
            { "2161 high", u"320"_s, u"2161"_s, false },
            { "corner sizes", u"320"_s, u"2160"_s, true },
        };
        for (const Step &step : steps) {
            // The two fields are set one after the other, so the button's state is read only after
            // both hold the step's values.
            picker.widthField()->setText(step.w);
            picker.heightField()->setText(step.h);
            QVERIFY2(picker.addButton()->isEnabled() == step.enabled, step.name);
        }
        QTest::mouseClick(picker.addButton(), Qt::LeftButton);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(picker.selection(), (QList<TestingViewport> { { Outside(u"custom"_s), 320, 2160, false } }));
        // Empty fields show that the viewport was taken. The signal came once and the selection is
        // already updated, while the new check box may appear a turn later and is awaited below.
        QVERIFY(picker.widthField()->text().isEmpty());
        QTRY_COMPARE(picker.toggles().size(), 6);
        QVERIFY(picker.toggles().last()->isChecked());

        // The same viewport again changes nothing and keeps the typed text.
        picker.widthField()->setText(u"320"_s);
        picker.heightField()->setText(u"2160"_s);
        QTest::mouseClick(picker.addButton(), Qt::LeftButton);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(picker.widthField()->text(), u"320"_s);

        // The first box is the desktop preset. Clicking it appends to the selection, so it comes
        // after the custom viewport: the list is in the order of choosing, not in that of the
        // boxes.
        picker.toggles().first()->click();
        QCOMPARE(picker.selection().size(), 2);
        QCOMPARE(picker.selection().last().name, Outside(u"desktop"_s));
    }

    void aGaugesTextStaysInsideItsRing_data()
    {
        QTest::addColumn<double>("side");
        QTest::addColumn<QString>("text");
        QTest::newRow("table cell, 100%") << 28.0 << u"100%"_s;
        QTest::newRow("table cell, 67%") << 28.0 << u"67%"_s;
        QTest::newRow("table cell, a grade") << 28.0 << u"A"_s;
        QTest::newRow("large ring, 100%") << 120.0 << u"100%"_s;
    }
    void aGaugesTextStaysInsideItsRing()
    {
        QFETCH(double, side);
        QFETCH(QString, text);
        const QFont font = TestingGauge::textFont(side, text, QApplication::font());
        // The ring is max(2, side / 9) thick on each side. A side of 28 leaves about 21.8 pixels
        // for the text and one of 120 about 93.3.
        const double ringInside = side - 2 * std::max(2.0, side / 9);
        // Long text makes the font shrink until it fits or reaches the smallest size allowed. At
        // that floor it may be wider than the ring, as a smaller one couldn't be read.
        QVERIFY(font.pixelSize() == TestingGauge::minTextPixels
            || QFontMetricsF(font).horizontalAdvance(text) <= ringInside);
        // Short texts keep the full size.
        if (text.size() == 1)
            QCOMPARE(font.pixelSize(), std::max(8, int(side * 0.36)));
    }

    // A stored viewport's name from the runner: isolated before our size, its "&" no mnemonic, and a
    // long one cut so its check box stays inside a sheet.
    void pickerShowsAStoredNameIsolatedAndCut_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("right to left")
            << u"\u05D0\u05D1"_s << u"\u2068\u05D0\u05D1\u2069 \u00B7 800\u00D7600"_s;
        QTest::newRow("ampersand") << u"R&D"_s << u"\u2068R&&D\u2069 \u00B7 800\u00D7600"_s;
        QTest::newRow("300 characters")
            << QString(300, u'w') << u"\u2068"_s + QString(47, u'w') + u"\u2026\u2069 \u00B7 800\u00D7600"_s;
    }
    void pickerShowsAStoredNameIsolatedAndCut()
    {
        QFETCH(QString, name);
        TestingViewportPicker picker;
        // A stored viewport that is no preset gets a check box of its own after the five, which is
        // the one examined below.
        picker.setSelection({ { Outside(name), 800, 600, false } });
        QTRY_COMPARE(picker.toggles().size(), 6);
        // 300 characters come out as 47 and an ellipsis, 48 in all inside the isolating marks. The
        // size follows whole, since it is what tells two long names apart.
        QTEST(picker.toggles().last()->text(), "shown");
        // The minimum is what matters to a layout: a box that can't become narrower would push the
        // whole sheet wider.
        QVERIFY2(picker.toggles().last()->minimumSizeHint().width() < 600,
            qPrintable(QString::number(picker.toggles().last()->minimumSizeHint().width())));
    }

    // The limit of ten applies to adding a typed size, and a valid 800 by 600 leaves the button
    // disabled. The presets' boxes don't follow it, so the first one brings the selection to 11.
    void pickerWithTenStillToggles()
    {
        TestingViewportPicker picker;
        QList<TestingViewport> ten;
        for (int i = 0; i < 10; ++i)
            ten.append({ Outside(u"v"_s + QString::number(i)), 400 + i, 400, false });
        picker.setSelection(ten);
        picker.widthField()->setText(u"800"_s);
        picker.heightField()->setText(u"600"_s);
        QVERIFY(!picker.addButton()->isEnabled());
        picker.toggles().first()->click();
        QCOMPARE(picker.selection().size(), 11);
    }

    void cronPresetsFillTheFieldAndDescribeIt()
    {
        TestingCronField field;
        // A child counts as visible only when its window is shown, so without this the check that
        // the description appears could not pass.
        field.show();
        QVERIFY(!field.descriptionLabel()->isVisible());
        QSignalSpy changed(&field, &TestingCronField::cronChanged);
        const QList<QAction *> actions = field.presetsButton()->menu()->actions();
        QCOMPARE(actions.size(), 5);
        QCOMPARE(actions[0]->text(), u"Every hour  (0 * * * *)"_s);
        // Picking the fourth preset fills the field and reports one change, not one for the menu
        // and another for the field.
        actions[3]->trigger();
        QCOMPARE(field.cron(), u"0 9 * * 1-5"_s);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(field.descriptionLabel()->text(), u"Weekdays at 09:00"_s);
        QVERIFY(field.descriptionLabel()->isVisible());
        // Typing goes on behind the preset's text and gives "0 9 * * 1-5 7". Those six fields are
        // still valid but no longer the preset, so the general line replaces "Weekdays at 09:00".
        QTest::keyClicks(field.field(), u" 7"_s);
        QCOMPARE(
            field.descriptionLabel()->text(), u"Runs on the runner's clock (this computer must be awake)."_s);
    }

    void variablesEditorHintsWhileEmpty()
    {
        TestingEnvVarsEditor editor;
        editor.show();
        // Looks the label up by its words on each call, and gives null when there is none. The
        // first check therefore tests the pointer before using it; later the label must still
        // exist, only hidden.
        const auto hint = [&] {
            for (QLabel *label : editor.findChildren<QLabel *>())
                if (label->text().startsWith(u"No variables."_s))
                    return label;
            return static_cast<QLabel *>(nullptr);
        };
        QVERIFY(hint() && hint()->isVisible());
        QTest::mouseClick(editor.addButton(), Qt::LeftButton);
        QCOMPARE(editor.rows().size(), 1);
        QVERIFY(!hint()->isVisible());
        // Fifty blank rows already disable the button. The editor counts rows as they stand,
        // whereas validate() counts only those with something in them.
        QList<EnvVarRow> fifty(50);
        editor.setRows(fifty);
        QVERIFY(!editor.addButton()->isEnabled());
    }

    void secretIsCopiedAsASecret()
    {
        TestingWebhookSecretView view(Outside(u"s3cret"_s), Outside(u"http://127.0.0.1:1/api/hook"_s));
        view.copySecretButton()->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), u"s3cret"_s);
        // Klipper looks for this format to keep a text out of its history. The plain text must be
        // there as well, or pasting would yield nothing.
        QVERIFY(QGuiApplication::clipboard()->mimeData()->hasFormat(u"x-kde-passwordManagerHint"_s));
        view.copyURLButton()->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), u"http://127.0.0.1:1/api/hook"_s);
    }

    // A runner that sends a megabyte secret or URL: the view shows their bounded start, no wider
    // than a sheet, and Copy still copies each whole.
    void aLongSecretShowsItsStart()
    {
        // One letter and 1,048,576 digits. A layout that measured the full text would be millions
        // of pixels wide, and the limits below rule that out.
        const QString secret = u"s"_s + QString(1 << 20, u'3');
        const QString url = u"http://127.0.0.1:1/"_s + QString(1 << 20, u'h');
        TestingWebhookSecretView view { Outside(secret), Outside(url) };
        for (const QLabel *label : view.findChildren<QLabel *>()) {
            // The extra character is the ellipsis that marks the cut.
            QVERIFY2(label->text().size() <= OutsideText::shownLimit + 1,
                qPrintable(QString::number(label->text().size())));
            QVERIFY2(label->toolTip().size() <= OutsideText::toolTipLimit + 100,
                qPrintable(QString::number(label->toolTip().size())));
        }
        QVERIFY2(view.sizeHint().width() < 1000, qPrintable(QString::number(view.sizeHint().width())));
        // Copying must take the stored value, not the label's text: a secret cut to its visible
        // start would be useless where it is pasted.
        view.copySecretButton()->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), secret);
        view.copyURLButton()->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), url);
    }

    void toastFadesAfterItsTime()
    {
        Test::ManualClock clock;
        QWidget host;
        host.resize(600, 400);
        TestingToastText text(clock);
        // The toast is a child of host but lives on the stack. It is declared after its parent so
        // that it is destroyed first and leaves the parent's list, or the parent would delete it
        // too.
        TestingToast toast(text, &host);
        host.show();
        QCOMPARE(toast.shownText(), QString());
        text.show(ShownText::ours(u"Project saved"_s));
        QCOMPARE(toast.shownText(), u"Project saved"_s);
        // bottom() is the last row inside the toast, one less than its lower edge. With a host 400
        // high it is 381, which leaves 18 pixels below.
        QCOMPARE(toast.geometry().bottom(), host.height() - 18 - 1);
        // Ends the text's wait on the manual clock. The toast may take a moment of real time to
        // go, so its disappearance is awaited instead of checked at once.
        clock.advance(2500);
        QTRY_VERIFY(!toast.isVisible());
    }

    void textSheetCopiesSavesAndCloses()
    {
        QTemporaryDir dir;
        QWidget host;
        host.show();
        QString chosen;
        const QString path = dir.filePath(u"pelorin.yml"_s);
        // The last argument stands in for the file dialog: it notes the name it was offered and
        // returns a path in the temporary folder. The sheet is declared after its parent, so it
        // goes first.
        TestingTextSheet sheet({ QUuid::createUuid(), ShownText::ours(u"Workflow"_s),
                                   Outside(u"on: push\n"_s), u"pelorin.yml"_s },
            &host, [&](QWidget *, const QString &name, const QStringList &) -> std::optional<QString> {
                chosen = name;
                return path;
            });
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QCOMPARE(sheet.textView()->toPlainText(), u"on: push\n"_s);
        sheet.copyButton()->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), u"on: push\n"_s);
        // The suggested name reaches the chooser, and the file gets the exact text. Saving leaves
        // the sheet open; Return is what closes it, as accepted.
        sheet.saveButton()->click();
        QCOMPARE(chosen, u"pelorin.yml"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("on: push\n"));
        QVERIFY(sheet.isVisible());
        QTest::keyClick(&sheet, Qt::Key_Return);
        QVERIFY(!sheet.isVisible());
        QCOMPARE(sheet.result(), int(QDialog::Accepted));
    }

    // The sheet is a viewer: a runner's script shows by its start and wraps, so a megabyte on one
    // line or thousands of lines open in time, and Copy and Save still take the whole.
    void textSheetShowsTheStartAndKeepsTheWhole_data()
    {
        // The sample with 5000 lines has 11 characters in each, 55,000 in all. That is under the
        // 100,000 characters allowed, so it must be cut for its number of lines. The third, 311
        // characters, is shown whole.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<int>("wrap"); // QTextOption::WrapMode
        // A text without a space offers no word boundary, and searching a megabyte for one is
        // slow, so such a text wraps at any character. An ordinary long word keeps wrapping by
        // words.
        QTest::newRow("a megabyte on one line")
            << QString(1 << 20, u'x') << false << int(QTextOption::WrapAnywhere);
        QTest::newRow("5000 short lines")
            << u"- step: go\n"_s.repeated(5000) << false << int(QTextOption::WrapAtWordBoundaryOrAnywhere);
        QTest::newRow("a 300-character word") << (u"run: "_s + QString(300, u'w') + u" done\n"_s) << true
                                              << int(QTextOption::WrapAtWordBoundaryOrAnywhere);
    }

    void textSheetShowsTheStartAndKeepsTheWhole()
    {
        QFETCH(QString, text);
        QFETCH(bool, whole);
        QFETCH(int, wrap);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"script.spec.ts"_s);
        TestingTextSheet sheet(
            { QUuid::createUuid(), ShownText::ours(u"Script"_s), Outside(text), u"script.spec.ts"_s },
            nullptr,
            [&](QWidget *, const QString &, const QStringList &) -> std::optional<QString> { return path; });
        QPlainTextEdit *view = sheet.textView();
        QVERIFY(view);
        QVERIFY(view->isReadOnly());
        // Wrapping to the widget's width is what makes the wrap mode below matter; without it a
        // long line would run off to the right.
        QCOMPARE(view->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QCOMPARE(int(view->wordWrapMode()), wrap);
        const QString shown = view->toPlainText();
        if (whole) {
            QCOMPARE(shown, text);
        } else {
            // 100,000 characters and the ellipsis at most. Taking that last character off must
            // leave an exact start of the text, so nothing in the middle was dropped or changed.
            QVERIFY2(shown.size() <= 100'001, qPrintable(QString::number(shown.size())));
            QVERIFY(shown.endsWith(u'\u2026'));
            QVERIFY(text.startsWith(shown.chopped(1)));
        }
        // Both actions go back to the stored text, not to the view, which holds only the start.
        sheet.copyButton()->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
        sheet.saveButton()->click();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), text.toUtf8());
    }

    // A script named after a scenario of 300 characters without a space: the sheet's title ends in
    // an ellipsis inside the sheet, which fits the smaller window.
    void aLongScenarioNameKeepsTheTextSheetInsideTheWindow()
    {
        QWidget window;
        window.resize(960, 619);
        window.show();
        // The name is put into a sentence that fills the sheet's title. Without a space in it the
        // title can't wrap, so it has to be cut to keep the sheet from growing.
        const ShownText title
            = OutsideText::sentence(u"Playwright script \u2014 %1"_s, Outside(QString(300, u'w')));
        TestingTextSheet sheet({ QUuid::createUuid(), title, Outside(u"test()"_s), u"w.spec.ts"_s }, &window);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        // An empty result means that nothing in the sheet needs more than 960 pixels. The sheet's
        // own width is checked as well.
        const QString wide = Test::tooWide(&sheet, 960);
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
        QVERIFY2(sheet.width() <= 960, qPrintable(QString::number(sheet.width())));
    }

    void cancelledSaveWritesNothing()
    {
        QTemporaryDir dir;
        // Starts with a text no filter has, so the comparison below also proves that the chooser
        // was asked.
        QStringList offered { u"not asked"_s };
        const auto result = TestingDownload::save(nullptr, "x", u"report.md"_s,
            [&](QWidget *, const QString &, const QStringList &filters) -> std::optional<QString> {
                offered = filters;
                return std::nullopt;
            });
        QCOMPARE(offered, TestingDownload::nameFilters(u"report.md"_s));
        QVERIFY(QDir(dir.path()).isEmpty());
        // A cancelled choice is no failure: the result has a value, and that value says nothing
        // was saved. A caller can stay silent here and show a message only for an error.
        QVERIFY(result && !*result);
        // The file's ending decides the filter, "(*.md)" for report.md. A name without an ending,
        // such as Makefile, gets no filter at all.
        QVERIFY(TestingDownload::nameFilters(u"report.md"_s).first().endsWith(u"(*.md)"_s));
        QVERIFY(TestingDownload::nameFilters(u"Makefile"_s).isEmpty());
    }

    void saveIntoAReadOnlyFolderFails()
    {
        QTemporaryDir dir;
        // Without write permission no file can be created in the folder, though it can still be
        // entered and listed.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        const QString path = dir.filePath(u"out.md"_s);
        const auto result = TestingDownload::save(nullptr, "x", u"out.md"_s,
            [&](QWidget *, const QString &, const QStringList &) -> std::optional<QString> { return path; });
        // Given back before any check can leave the test, because the temporary folder needs it to
        // clean up after itself.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Permissions don't hold root back, so there the save succeeds and the test has nothing to
        // show.
        if (result)
            QSKIP("the folder is writable for this user (root)");
        QVERIFY(!result.error().isEmpty());
    }

    void openJSONTakesBareValuesAndRefusesText()
    {
        QTemporaryDir dir;
        // The file is a local of the lambda and is closed when it returns, so its bytes are on
        // disk before anyone opens the path.
        const auto write = [&](const QString &name, const QByteArray &bytes) {
            QFile file(dir.filePath(name));
            if (file.open(QIODevice::WriteOnly))
                file.write(bytes);
            return dir.filePath(name);
        };
        const QString number = write(u"n.json"_s, "42");
        const QString text = write(u"t.json"_s, "hello <b>");
        const auto open = [](const QString &path) {
            return QCoro::waitFor(TestingDownload::openJSON(
                nullptr, [path](QWidget *, const QStringList &) -> std::optional<QString> { return path; }));
        };
        const auto value = open(number);
        // The outer test asks whether the reading worked and the inner one whether a file was
        // chosen. A bare 42 is a complete JSON document and is taken like an object.
        QVERIFY(value && *value);
        QCOMPARE(value->value().intValue(), 42);
        const auto bad = open(text);
        QVERIFY(!bad);
        // The message names the file without its folder and isolates the name, as it may hold text
        // in either direction.
        QCOMPARE(bad.error(), u"“\u2068t.json\u2069” isn't a JSON file."_s);
        // A file that can't be opened is an error too, unlike the cancelled choice below, which
        // succeeds with an empty value.
        QVERIFY(!open(dir.filePath(u"missing.json"_s)));
        const auto cancelled = QCoro::waitFor(TestingDownload::openJSON(
            nullptr, [](QWidget *, const QStringList &) -> std::optional<QString> { return std::nullopt; }));
        QVERIFY(cancelled && !*cancelled);
    }

    void aLargeImportIsReadOffTheMainThread()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(u"big.json"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[");
        // Ends in a comma, so the rows can be written one after another; the "{}" at the end
        // closes the list without a trailing comma. That makes 100,000 rows and one empty object,
        // 100,001 elements, in about 5.2 million bytes.
        const QByteArray row = R"({"name":"Checkout","steps":["open the cart","pay"]},)";
        for (int i = 0; i < 100'000; ++i)
            file.write(row);
        file.write("{}]");
        // Closing flushes what is still buffered, or the import could read a list that isn't
        // finished.
        file.close();
        const QString path = file.fileName();
        QCoro::Task<std::expected<std::optional<JSONValue>, QString>> opening = TestingDownload::openJSON(
            nullptr, [path](QWidget *, const QStringList &) -> std::optional<QString> { return path; });
        // Back at once, the reading still to come: the window keeps drawing while it goes on.
        QVERIFY(!opening.isReady());
        const auto opened = QCoro::waitFor(opening);
        QVERIFY(opened && *opened);
        QCOMPARE((*opened)->elements().size(), 100'001);
    }

    void spinnerTimerRunsWhileARowIsBusy()
    {
        QStandardItemModel model(0, 2);
        // The first column is plain in every row and the second carries the flag, so a delegate
        // looking only at the first column would miss it.
        const auto append = [&](bool busy) { model.appendRow({ cell(false), cell(busy) }); };
        for (int i = 0; i < 50; ++i)
            append(false);
        QTableView table;
        table.setModel(&model);
        auto *delegate = new TestingCellDelegate(&table);
        table.setItemDelegate(delegate);
        // Asks the event dispatcher which timers the delegate has running. This sees the timer
        // itself, without waiting for a frame to be painted.
        const auto spinning
            = [&] { return !QAbstractEventDispatcher::instance()->registeredTimers(delegate).isEmpty(); };
        struct Step
        {
            const char *name;
            std::function<void()> change;
            bool spins;
        };
        // The steps build on one another. After the 50 rows at the start, the appended ones are 50
        // and 51, so row 51 is the busy one. Editing another row must not stop the timer, and with
        // rows 20 and 30 busy it must outlast the first to finish. Clearing the model must stop it
        // too.
        const Step steps[] = {
            { "plain rows", [] {}, false },
            { "plain row appended", [&] { append(false); }, false },
            { "busy second column appended", [&] { append(true); }, true },
            { "another row edited", [&] { model.item(3)->setText(u"edited"_s); }, true },
            { "busy row done", [&] { model.item(51, 1)->setData(false, TestingRoles::Busy); }, false },
            { "middle row busy", [&] { model.item(20)->setData(true, TestingRoles::Busy); }, true },
            { "second busy row", [&] { model.item(30)->setData(true, TestingRoles::Busy); }, true },
            { "first of two done", [&] { model.item(20)->setData(false, TestingRoles::Busy); }, true },
            { "cleared", [&] { model.clear(); }, false },
        };
        for (const Step &step : steps) {
            // Checked right after the change, with no turn of the event loop between: the delegate
            // has to follow the model's signals directly.
            step.change();
            QVERIFY2(spinning() == step.spins, step.name);
        }
    }

    // A capsule in a selected row stands out from the selection's colour, in both schemes.
    void selectedCapsulesStayReadable()
    {
        for (const bool dark : { false, true }) {
            // Applied before the table is built, so the table and its capsules are created in the
            // scheme under test.
            Theme::apply(dark);
            QStandardItemModel model(2, 1);
            for (int row = 0; row < 2; ++row) {
                auto *item = new QStandardItem(u"Passed"_s);
                item->setData(true, TestingRoles::Capsule);
                item->setData(int(NamedColor::Green), TestingRoles::Tint);
                model.setItem(row, item);
            }
            QTableView *table = testingTable();
            // The table comes without a parent, so the pointer here deletes it at the end of each
            // round. The model was declared earlier and outlives it. The delegate is its child,
            // since setItemDelegate() doesn't take ownership.
            std::unique_ptr<QTableView> owner(table);
            table->setModel(&model);
            table->setItemDelegate(new TestingCellDelegate(table));
            table->resize(300, 200);
            table->show();
            QVERIFY(QTest::qWaitForWindowExposed(table));
            // Only the first row is selected, and its cell is the one cut out of the picture.
            table->selectRow(0);
            const QImage grab = table->viewport()->grab().toImage();
            const QRect cell = table->visualRect(model.index(0, 0));
            // The picture is in device pixels and the cell in logical ones. On a screen with a
            // ratio of 2 the cell's position and size are both doubled before cutting.
            const QImage image = grab.copy(
                QRect(cell.topLeft() * grab.devicePixelRatio(), cell.size() * grab.devicePixelRatio()));
            // The colour with the most pixels is taken as the background. Everything in the cell
            // is then measured against it, and the pixel furthest away decides whether something
            // stands out.
            const QColor background = Test::commonestColor(image);
            int strongest = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    strongest = std::max(strongest, Test::greyDistance(image.pixelColor(x, y), background));
            QVERIFY2(
                strongest >= 80, qPrintable(QString::number(strongest) + (dark ? u" dark"_s : u" light"_s)));
        }
        // Puts the light scheme back for the tests that follow.
        Theme::apply(false);
    }

    // Columns (minimum, ideal): name (120, 200) stretching, then (60, 100), (40, 40), (60, 140).
    void columnsGiveWayBeforeTheNameDoes()
    {
        QStandardItemModel model(3, 4);
        QTableView table;
        table.setModel(&model);
        // Without scroll bars, frame and row headers the viewport is exactly as wide as the table,
        // so each case can state its room directly.
        table.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        table.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        table.setFrameShape(QFrame::NoFrame);
        table.verticalHeader()->hide(); // the viewport as wide as the table
        // The last argument names the stretching column. The ideals add up to 480 with the name's
        // 200, but the name can fall to 120, so 400 is enough to keep the others at their ideals.
        testingColumns(&table, { { 120, 200 }, { 60, 100 }, { 40, 40 }, { 60, 140 } }, 0);
        table.show();
        QHeaderView *header = table.horizontalHeader();
        const auto widths = [header] {
            return QList<int> { header->sectionSize(0), header->sectionSize(1), header->sectionSize(2),
                header->sectionSize(3) };
        };
        struct Case
        {
            int room;
            QList<int> widths;
        };
        // At 340 the other columns give 60 of their 120 slack, so 40 and 80 become 20 and 40. At
        // 300 they give 100 of 120: 33.3 and 66.7 round up to 34 and 67, one more than needed, and
        // the name gets that pixel, 121. At 200 the minimums, 280 in all, win over the room.
        const Case cases[] = {
            { 600, { 320, 100, 40, 140 } }, // room: the name takes the rest
            { 400, { 120, 100, 40, 140 } }, // just enough: the name at its minimum
            { 340, { 120, 80, 40, 100 } }, // 60 short: the others give half their slack (40 and 80)
            { 300, { 121, 66, 40, 73 } }, // what they give is rounded up
            { 200, { 120, 60, 40, 60 } }, // past every minimum: the table scrolls
            { 700, { 420, 100, 40, 140 } }, // room again: back to the ideals
        };
        for (const Case &c : cases) {
            table.resize(c.room, 100);
            // Waits for the resize to reach the viewport; the columns must have followed by then,
            // as their widths are compared without a further wait.
            QTRY_COMPARE(table.viewport()->width(), c.room);
            QCOMPARE(widths(), c.widths);
        }
        // The three other columns now take 100, 40 and 200. Of 800 that leaves 460 for the name;
        // with the old ideal of 140 it would have been 520.
        header->resizeSection(3, 200); // the user's width becomes the column's ideal
        table.resize(800, 100);
        QTRY_COMPARE(table.viewport()->width(), 800);
        QCOMPARE(widths(), (QList<int> { 460, 100, 40, 200 }));
    }

    // A column whose minimum is its content keeps every capsule and date whole when the table is
    // short of room: the name gives way, then the table scrolls; a longer text arriving widens it.
    void wholeColumnsKeepTheirCellsWhole()
    {
        QStandardItemModel model(3, 3);
        for (int row = 0; row < 3; ++row) {
            model.setItem(row, 0, new QStandardItem(u"Checkout API"_s));
            // The row in the middle has the longest text, so measuring only the first row would
            // give too narrow a column.
            auto *mode = new QStandardItem(row == 1 ? u"Built-in stress"_s : u"pytest"_s);
            mode->setData(true, TestingRoles::Capsule);
            mode->setData(int(NamedColor::Purple), TestingRoles::Tint);
            model.setItem(row, 1, mode);
            auto *started = new QStandardItem(u"31 Dec 2025, 22:30:00"_s);
            started->setData(true, TestingRoles::Monospaced);
            model.setItem(row, 2, started);
        }
        QTableView *table = testingTable();
        std::unique_ptr<QTableView> owner(table);
        table->setModel(&model);
        auto *delegate = new TestingCellDelegate(table);
        table->setItemDelegate(delegate);
        // The last two columns take their minimum from their cells. Their ideals, 60 and 80, are
        // smaller than the contents and must not win over them.
        testingColumns(table, { { 120, 200 }, { wholeCellsWidth, 60 }, { wholeCellsWidth, 80 } }, 0);
        // Too narrow for the name's 120 and two whole columns, so the table has to scroll.
        table->resize(200, 200);
        table->show();
        QVERIFY(QTest::qWaitForWindowExposed(table));
        QHeaderView *header = table->horizontalHeader();
        // Asks the delegate itself for the widest cell, so the expected width follows the font in
        // use. It reads the model afresh and therefore also holds after the text has changed.
        const auto needs = [&](int column) {
            int widest = 0;
            for (int row = 0; row < model.rowCount(); ++row) {
                QStyleOptionViewItem option;
                option.initFrom(table->viewport());
                widest = std::max(widest, delegate->sizeHint(option, model.index(row, column)).width());
            }
            return widest;
        };
        for (int column : { 1, 2 })
            QTRY_VERIFY2(header->sectionSize(column) >= needs(column),
                qPrintable(
                    QString::number(header->sectionSize(column)) + u" < " + QString::number(needs(column))));
        // The name gave all it could before the table began to scroll.
        QCOMPARE(header->sectionSize(0), 120);
        QVERIFY(table->horizontalScrollBar()->maximum() > 0);
        // The capsule is drawn as wide as in a table with room: no part of it is cut.
        const auto pillWidth = [&] {
            const QImage grab = table->viewport()->grab().toImage();
            const QRect cell = table->visualRect(model.index(1, 1));
            // The pixel just inside the cell's corner lies outside the rounded capsule and gives
            // the background.
            const QColor background = grab.pixelColor(cell.left() + 1, cell.top() + 1);
            // The bounds start crossed over, so the first pixel found sets both. If none differed
            // from the background the result would be negative and not pass for a width.
            int left = cell.right();
            int right = cell.left();
            for (int x = cell.left(); x <= cell.right(); ++x)
                if (Test::greyDistance(grab.pixelColor(x, cell.center().y()), background) > 6) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            return right - left;
        };
        // Narrow enough to scroll, with the capsule's column still in view.
        table->resize(table->width() - table->viewport()->width() + 120 + header->sectionSize(1) + 20, 200);
        // The name's 120, the whole capsule column and 20 pixels of the next one. The resize added
        // whatever the table needs around its viewport, so this sum is the room itself.
        QTRY_COMPARE(table->viewport()->width(), 140 + header->sectionSize(1));
        QVERIFY(table->horizontalScrollBar()->maximum() > 0);
        const int narrow = pillWidth();
        table->resize(900, 200);
        // With 900 there is room for everything, and the name takes what the two others leave. The
        // capsule must measure the same here as it did in the narrow table.
        QTRY_COMPARE(header->sectionSize(0),
            table->viewport()->width() - header->sectionSize(1) - header->sectionSize(2));
        QCOMPARE(pillWidth(), narrow);
        // A longer text widens its column on the next turn.
        model.item(0, 1)->setText(u"pytest suites and the built-in stress"_s);
        // The need is worked out again from the new text, so the column has to grow past its
        // earlier width.
        QTRY_VERIFY(header->sectionSize(1) >= needs(1));
    }

    // A cell painted at the width it asks for draws what it draws with room to spare: no date, name
    // or capsule loses its last characters to an ellipsis (a text's width is fractional; rounded to
    // the nearest pixel, "31 Dec 2025, 23:00:00" ended in "23:00:…").
    void aCellAtItsWidthReadsWhole()
    {
        QStandardItemModel model;
        for (int day = 1; day <= 31; ++day) {
            // Each day gives other digits, as widths in a proportional font depend on them. Day 31
            // reads "31 Dec 2025, 07:37:00".
            const QString date = u"%1 Dec 2025, %2:%3:00"_s.arg(day)
                                     .arg(day % 24, 2, 10, QLatin1Char('0'))
                                     .arg((day * 7) % 60, 2, 10, QLatin1Char('0'));
            auto *plain = new QStandardItem(date);
            auto *monospaced = new QStandardItem(date);
            monospaced->setData(true, TestingRoles::Monospaced);
            auto *named = new QStandardItem(u"Checkout %1"_s.arg(day));
            named->setData(date, TestingRoles::Detail);
            auto *capsule = new QStandardItem(u"Completed %1"_s.arg(day));
            capsule->setData(true, TestingRoles::Capsule);
            capsule->setData(int(NamedColor::Green), TestingRoles::Tint);
            // One column for each way a cell can be drawn: plain, monospaced, with a detail and as
            // a capsule. Each of the 31 rows is tried in all four.
            model.appendRow({ plain, monospaced, named, capsule });
        }
        QTableView *table = testingTable();
        std::unique_ptr<QTableView> owner(table);
        table->setModel(&model);
        auto *delegate = new TestingCellDelegate(table);
        table->setItemDelegate(delegate);
        QStringList cut;
        for (int row = 0; row < model.rowCount(); ++row) {
            for (int column = 0; column < model.columnCount(); ++column) {
                const QModelIndex index = model.index(row, column);
                QStyleOptionViewItem option;
                option.initFrom(table->viewport());
                // Set from the table and not left to the viewport's defaults, so measuring and
                // painting use the same font as the real table.
                option.font = table->font();
                option.widget = table;
                const int width = delegate->sizeHint(option, index).width();
                // Paints the cell straight through the delegate into a white image and cuts it to
                // the width asked for. The wider cell's extra room falls away, and the two
                // pictures differ only if the text itself was drawn differently.
                const auto painted = [&](int cellWidth) {
                    QImage image(cellWidth, 40, QImage::Format_ARGB32_Premultiplied);
                    image.fill(Qt::white);
                    QPainter painter(&image);
                    option.rect = QRect(0, 0, cellWidth, 40);
                    delegate->paint(&painter, option, index);
                    // The painter has to finish before the image is copied, since until then it
                    // still has hold of it.
                    painter.end();
                    return image.copy(0, 0, width, 40);
                };
                // An ellipsis in the tight cell shows up as a difference from the one with 60
                // pixels to spare. The cells are collected, so that a failure lists every text
                // that was cut.
                if (painted(width) != painted(width + 60))
                    cut.append(index.data().toString() + u" in " + QString::number(width));
            }
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u", ")));
    }

    // A capsule in a column narrower than it ends its text in an ellipsis from its start, as a
    // capsule with room begins it, rather than losing both ends to a centred text.
    void aCapsuleShortOfRoomKeepsItsStart()
    {
        QStandardItemModel model(1, 1);
        auto *item = new QStandardItem(u"Built-in stress"_s);
        item->setData(true, TestingRoles::Capsule);
        item->setData(int(NamedColor::Purple), TestingRoles::Tint);
        model.setItem(0, 0, item);
        QTableView *table = testingTable();
        std::unique_ptr<QTableView> owner(table);
        table->setModel(&model);
        table->setItemDelegate(new TestingCellDelegate(table));
        // Gives the single column the table's full width, so the first picture shows the capsule
        // whole.
        table->horizontalHeader()->setStretchLastSection(true);
        table->resize(400, 100);
        table->show();
        QVERIFY(QTest::qWaitForWindowExposed(table));
        const auto start = [&] {
            // The text begins 7 past the pill's left end, 6 into the cell: its first few columns.
            const QImage grab = table->viewport()->grab().toImage();
            const QRect cell = table->visualRect(model.index(0, 0));
            // 6 into the cell and 7 past the pill's end make 13. Only 14 pixels are taken, the
            // beginning of the first letters, because further on the ellipsis of the narrow cell
            // makes the two differ.
            return grab.copy(QRect(cell.left() + 13, cell.top(), 14, cell.height()));
        };
        const QImage whole = start();
        // A stretched last column ignores a width set by hand, so stretching has to go before the
        // 60 can take effect.
        table->horizontalHeader()->setStretchLastSection(false);
        table->setColumnWidth(0, 60);
        QTRY_COMPARE(table->columnWidth(0), 60);
        // Text centred in the pill would start elsewhere once the room shrinks, and the pictures
        // would no longer match.
        QCOMPARE(start(), whole);
    }

    void heatmapCellsHaveTheirTooltips()
    {
        const QDate wednesday(2026, 3, 4);
        // The last argument tells the heatmap what day it is. Without it the positions and the
        // future days below would change with the date of the run.
        TestingHeatmap heatmap(
            { { QDateTime(wednesday, QTime(9, 0)), 2, 0.5 } }, 26,
            [](const TestingHeatmapDay &day) -> QString { return QString::number(day.count) + u" runs"_s; },
            nullptr, [wednesday] { return wednesday; });
        // Cells are 14 apart and the last needs no gap of 3 behind it: 26 * 14 - 3 = 361 wide and
        // 7 * 14 - 3 = 95 high.
        QCOMPARE(heatmap.sizeHint(), QSize(26 * 14 - 3, 7 * 14 - 3));
        const int today = 25 * 7 + 3;
        // Goes from the index to a place and back. A tooltip depends on cellAt() finding under the
        // pointer the same cell that cellRect() draws.
        QCOMPARE(heatmap.cellAt(heatmap.cellRect(today).center().toPoint()), today);
        QCOMPARE(heatmap.cells()[today].fill, TestingHeatmapGrid::Fill::Red);
        QCOMPARE(heatmap.accessibleName(), u"Activity over the last 26 weeks: 2 runs"_s);
        QImage image(heatmap.sizeHint(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        // The widget is never shown, so no layout gives it a size; it needs one before it is
        // rendered.
        heatmap.resize(heatmap.sizeHint());
        // Drawing without the window's background leaves untouched pixels transparent. A future
        // day must then have alpha 0, while today's cell, red for its rate of 0.5, has some.
        heatmap.render(&image, {}, {}, QWidget::DrawChildren);
        QCOMPARE(image.pixelColor(heatmap.cellRect(today + 1).center().toPoint()).alpha(), 0); // the future
        QVERIFY(image.pixelColor(heatmap.cellRect(today).center().toPoint()).alpha() > 0);
    }
};

// The class declares Q_OBJECT in a .cpp, so its generated code is included after it.
PELORIN_TEST(tst_TestingKitViews)
#include "tst_TestingKitViews.moc"
