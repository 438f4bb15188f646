/*
 * Drives the sheets that create and edit a monitored app against a fake cloud, mostly through
 * their models and in a few tests through real widgets. A test sets up canned or held replies on
 * the fixture, fills in the form, starts the request and then waits with QTRY macros, because
 * replies arrive through the event loop. Holding a reply freezes the sheet in mid-request, which
 * is how closing, switching user and seeding are checked at that moment. What was sent is read
 * back from the fake cloud's request list, so the tests pin the JSON body and not just the state
 * of the form.
 */
#include "AppModel/AppModel.h"
#include "Cloud/AppSheetModels.h"
#include "Cloud/AppSheets.h"
#include "Cloud/CloudAppDetailModel.h"
#include "Cloud/IngestSnippets.h"
#include "CloudAppFixture.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Pelorin;
using namespace Pelorin::Test;

namespace {

const QString appsPath = QStringLiteral("/api/apps");

// Returns the first matching request, so a test that sends the same method to the same path twice
// would see the older body. Parsing and serializing again makes the comparison independent of
// blanks in the sent JSON. An empty result means nothing was sent, which differs from "{}", a
// request without changes.
QByteArray sentBody(const CloudAppFixture &f, const QByteArray &method, const QString &path)
{
    for (const FakeRequest &request : f.cloud.requests())
        if (request.method == method && request.path == path)
            return *JSONValue::parse(request.body).value().serialize();
    return {};
}

// The sample app is called "Shop" and has the id app_1; the edit tests rely on both, in the rows
// that leave the name alone and in the PATCH path. Passing nullopt for url gives an app without an
// address.
MonitoredApp storedApp(
    const QString &color, std::optional<QString> url = QStringLiteral("https://shop.example.com"))
{
    MonitoredApp app = FakeCloud::sampleApp();
    app.color = color;
    app.url = url ? std::optional(Outside(*url)) : std::nullopt;
    return app;
}

} // namespace

class tst_CloudAppSheets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hexStringRoundsHalfAwayFromZero_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("hex");
        QTest::newRow("exact bytes") << QColor(0x39, 0x87, 0xe5) << "#3987e5";
        // 0.5 of 255 is 127.5, which must become 128, or 80 in hex; cutting off the fraction would
        // give 7f.
        QTest::newRow("half rounds up") << QColor::fromRgbF(0.5f, 0.0f, 1.0f) << "#8000ff";
        QTest::newRow("another colour space") << QColor::fromHsvF(0, 1, 1) << "#ff0000";
        // An invalid colour still gives a well-formed string, black, so callers needn't handle an
        // empty one.
        QTest::newRow("invalid") << QColor() << "#000000";
    }
    void hexStringRoundsHalfAwayFromZero()
    {
        QFETCH(QColor, color);
        QFETCH(QString, hex);
        QCOMPARE(hexString(color), hex);
    }

    void createSendsTrimmedFieldsAndNoEmptyURL()
    {
        CloudAppFixture f;
        CreateAppSheetModel model(f.app());
        // Spaces and tabs alone don't make a name, so the form can't be sent yet. The next name
        // also starts with a no-break space, which has to be trimmed like the others.
        model.name = QStringLiteral(" \t ");
        QVERIFY(!model.canCreate());
        model.name = QStringLiteral(u"\u00A0 Shop\t");
        // A blank address is left out of the body altogether, as the expected JSON shows; it is
        // sent neither as an empty string nor as null.
        model.url = QStringLiteral("   ");
        model.environment = AppEnvironment::Staging;
        QVERIFY(model.canCreate());
        const qint64 version = f.app().cloudVersion();
        QSignalSpy finished(&model, &CreateAppSheetModel::finished);
        model.create();
        // saving() is already true when create() returns, before the event loop turns, so there is
        // no moment in which the sheet could be closed or the request sent twice.
        QVERIFY(model.saving());
        QVERIFY(!model.canClose());
        model.close(); // Cancel while the request runs: refused, so the key is not lost
        QTRY_VERIFY(model.created().has_value());
        // Success doesn't emit finished: the sheet moves on to showing the key, and the signal
        // waits for the close. The cloud version has gone up by now, so other pages can reload
        // without waiting for that.
        QCOMPARE(finished.size(), 0);
        QCOMPARE(f.app().cloudVersion(), version + 1);
        QCOMPARE(
            sentBody(f, "POST", appsPath), QByteArray("{\"name\":\"Shop\",\"environment\":\"staging\"}"));
    }

    void createFailureStaysInTheForm()
    {
        CloudAppFixture f;
        f.cloud.answer("POST", appsPath, FakeCloud::errorReply(422, QStringLiteral("Name taken")));
        CreateAppSheetModel model(f.app());
        model.name = QStringLiteral("Shop");
        // The address is trimmed but not judged here; it goes out as typed and the cloud decides.
        // The message of the 422 reply then becomes the form's error.
        model.url = QStringLiteral(" not a url ");
        model.create();
        QTRY_COMPARE(model.error(), std::optional(QStringLiteral("Name taken")));
        QVERIFY(!model.saving());
        QVERIFY(!model.created());
        QVERIFY(sentBody(f, "POST", appsPath).contains("\"url\":\"not a url\""));
    }

    // Another user signs in before the new app's answer: the sheet never shows its key and says where
    // it went; the app's page shows it to the one who created it, once.
    void aKeyAnsweredAfterAnotherUserSignedInShowsOnlyToItsCreator()
    {
        CloudAppFixture f;
        // Read before the switch, since user() names the other user afterwards and the creator has
        // to sign in again below.
        const QString creator = f.app().cloud().user()->id.wire();
        f.cloud.hold("POST", appsPath);
        CreateAppSheetModel model(f.app());
        model.name = QStringLiteral("Shop");
        model.create();
        // The request must have reached the cloud before the user changes; otherwise it might go
        // out under the new user and test something else.
        QTRY_COMPARE(f.cloud.heldCount(), 1);
        f.signInAs(QStringLiteral("someone-else"));
        QVERIFY(f.cloud.release(0, FakeCloud::reply(FakeCloud::sampleCreatedApp().encode(), 201)));
        QTRY_VERIFY(!model.saving());
        QVERIFY(!model.created());
        QCOMPARE(model.error(), std::optional(RotatedIngestKeys::createdForAnotherUser()));
        const QString appId = FakeCloud::sampleCreatedApp().app.id.wire();
        // Each of these models is a new one, like opening the page afresh. The look by the other
        // user gets nothing and doesn't use the key up; the creator's first look takes it and the
        // second finds none.
        QCOMPARE(CloudAppDetailModel(f.app(), appId).newKey(), std::nullopt);
        f.signInAs(creator);
        QCOMPARE(CloudAppDetailModel(f.app(), appId).newKey(),
            std::optional(FakeCloud::sampleCreatedApp().ingestKey));
        QCOMPARE(CloudAppDetailModel(f.app(), appId).newKey(), std::nullopt);
    }

    // A megabyte key shows as its bounded start, laid out and elided only that far, and Copy key
    // still copies it whole.
    void aLongKeyShowsItsStartAndCopiesWhole()
    {
        CloudAppFixture f;
        const QString key(1 << 20, u'k');
        IngestSnippets snippets(
            f.app(), Outside(key), QStringLiteral("Shop"), QUrl(QStringLiteral("https://cloud.test")));
        auto *label = snippets.findChild<QLabel *>(QStringLiteral("ingestKey"));
        QVERIFY(label);
        // What the label holds before its first layout is what it is sized by.
        QVERIFY2(label->text().size() <= OutsideText::rowLimit + 1,
            qPrintable(QString::number(label->text().size())));
        QVERIFY(label->text().startsWith(u"kkk"));
        snippets.resize(700, 600);
        snippets.show();
        QVERIFY(label->text().startsWith(u"kkk"));
        QPushButton *copy = nullptr;
        // The button is found by its caption. If that text changes, copy stays null and the check
        // after the loop fails before the click.
        for (QPushButton *button : snippets.findChildren<QPushButton *>())
            if (button->text() == u"Copy key")
                copy = button;
        QVERIFY(copy);
        copy->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), key);
    }

    // Sample data, then "Open dashboard" while it runs: reported once, the request still ends.
    void readyViewReportsOnce()
    {
        // Seeding and creating differ on close: a running create refuses it, while a running
        // sample data request lets the sheet close and report at once. The model must then accept
        // the late reply without emitting finished again.
        CloudAppFixture f;
        CreateAppSheetModel model(f.app());
        QSignalSpy finished(&model, &CreateAppSheetModel::finished);
        model.name = QStringLiteral("Shop");
        model.create();
        QTRY_VERIFY(model.created().has_value());
        f.cloud.hold("POST", QStringLiteral("/api/apps/app_1/sample-data"));
        model.fillWithSampleData();
        QTRY_COMPARE(f.cloud.heldCount(), 1);
        QVERIFY(model.seeding());
        model.close();
        QCOMPARE(finished.size(), 1);
        // The signal's argument is the optional create response, here filled, so whoever opened
        // the sheet learns which app to show.
        QCOMPARE(finished.first().first().value<std::optional<CreateAppResponse>>()->ingestKey,
            FakeCloud::sampleCreatedApp().ingestKey);
        f.cloud.release(0, FakeCloud::reply(FakeCloud::sampleInserted().encode()));
        QTRY_VERIFY(!model.seeding());
        QCOMPARE(finished.size(), 1);
    }

    void cancelledFormReportsNothingCreated()
    {
        CloudAppFixture f;
        CreateAppSheetModel model(f.app());
        QSignalSpy finished(&model, &CreateAppSheetModel::finished);
        // Cancel still emits finished, with an empty optional; a listener must tell that from a
        // created app instead of expecting silence.
        model.close();
        QCOMPARE(finished.size(), 1);
        QVERIFY(!finished.first().first().value<std::optional<CreateAppResponse>>().has_value());
    }

    // An empty pick means no swatch is clicked. The expected body holds just the changed fields,
    // and "{}" stands for a save that changes nothing but still sends its request.
    void editSendsOnlyWhatChanged_data()
    {
        QTest::addColumn<QString>("storedColor");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("pick");
        QTest::addColumn<QByteArray>("body");
        const QString site = QStringLiteral("https://shop.example.com");
        QTest::newRow("nothing changed") << "#3366ff"
                                         << "Shop" << site << "" << QByteArray("{}");
        QTest::newRow("upper-case stored colour is no change") << "#3366FF"
                                                               << "Shop" << site << "" << QByteArray("{}");
        QTest::newRow("url with blanks around is no change") << "#3366ff"
                                                             << "Shop"
                                                             << "  " + site + " "
                                                             << "" << QByteArray("{}");
        // Clearing needs an explicit null, since a missing url field means that the address stays
        // as it is.
        QTest::newRow("emptied url clears it") << "#3366ff"
                                               << "Shop"
                                               << " "
                                               << "" << QByteArray("{\"url\":null}");
        QTest::newRow("renamed, trimmed") << "#3366ff"
                                          << " Shop 2 " << site << "" << QByteArray("{\"name\":\"Shop 2\"}");
        // A stored colour such as "blue" can't be matched to a swatch. Renaming must leave it out
        // of the body, or it would be overwritten with a colour nobody picked.
        QTest::newRow("rename keeps a colour that is not hex")
            << "blue"
            << "Shop 2" << site << "" << QByteArray("{\"name\":\"Shop 2\"}");
        QTest::newRow("a picked swatch is sent")
            << "#3366ff"
            << "Shop" << site << "#d95926" << QByteArray("{\"color\":\"#d95926\"}");
        QTest::newRow("picking the stored colour is no change")
            << "#3366FF"
            << "Shop" << site << "#3366ff" << QByteArray("{}");
    }
    void editSendsOnlyWhatChanged()
    {
        QFETCH(QString, storedColor);
        QFETCH(QString, name);
        QFETCH(QString, url);
        QFETCH(QString, pick);
        QFETCH(QByteArray, body);
        CloudAppFixture f;
        // #112233 occurs in no expected body: the colour handed in here must not be sent unless
        // the user picks one.
        EditAppSheetModel model(f.app(), storedApp(storedColor), QColor(0x11, 0x22, 0x33));
        model.name = name;
        model.url = url;
        if (!pick.isEmpty())
            model.pickColor(QColor(pick));
        QSignalSpy saved(&model, &EditAppSheetModel::saved);
        model.save();
        QTRY_COMPARE(saved.size(), 1);
        QCOMPARE(sentBody(f, "PATCH", QStringLiteral("/api/apps/app_1")), body);
    }

    void editSheetShowsTheStoredColourAndKeepsItsTitle()
    {
        CloudAppFixture f;
        EditAppSheet sheet(f.app(), storedApp(QStringLiteral("#D95926")), {}, nullptr);
        // The second swatch is #d95926, so the stored upper-case text must match it regardless of
        // case. A later test clicks the same swatch and expects that colour in the body.
        QVERIFY(sheet.swatchButtons().at(1)->isChecked());
        QCOMPARE(sheet.windowTitle(), QStringLiteral("Edit App"));
        sheet.nameField()->setText(QStringLiteral("   "));
        QVERIFY(!sheet.saveButton()->isEnabled());
        sheet.nameField()->setText(QStringLiteral("Renamed"));
        QVERIFY(sheet.saveButton()->isEnabled());
        // The model's title carries the stored name between direction isolates and keeps it while
        // the field says "Renamed"; the window title holds no name at all.
        QCOMPARE(sheet.model().title(), QStringLiteral("Edit \u2068Shop\u2069"));
        // Text that is no colour checks no swatch, instead of falling back to the first one.
        EditAppSheet plain(f.app(), storedApp(QStringLiteral("nope")), {}, nullptr);
        for (QPushButton *swatch : plain.swatchButtons())
            QVERIFY(!swatch->isChecked());
    }

    void aLongNameTheFieldCutsIsNotSentCut()
    {
        CloudAppFixture f;
        MonitoredApp stored = storedApp(QStringLiteral("#3366ff"));
        // QLineEdit cuts text at 32767 characters by default, and both values are longer.
        // Comparing the cut text with the stored one would look like an edit and send the
        // shortened value.
        stored.name = Outside(QString(40'000, u'n'));
        stored.url = Outside(QStringLiteral("https://shop.example.com/") + QString(1'000'000, u'u'));
        // The sheet closes itself once saved.
        QPointer sheet = new EditAppSheet(f.app(), stored, {}, nullptr);
        for (QLineEdit *field : { sheet->nameField(), sheet->urlField() }) {
            // Its start, not the text cut at the field's limit, and not to be edited into a cut.
            QVERIFY(field->isReadOnly());
            QVERIFY2(field->text().size() < 2'000, qPrintable(QString::number(field->text().size())));
            // A read-only field ignores the Backspace. If it took it, the name or address would
            // count as changed and turn up in the body below.
            QTest::keyClick(field, Qt::Key_End);
            QTest::keyClick(field, Qt::Key_Backspace);
        }
        sheet->swatchButtons().at(1)->click();
        sheet->saveButton()->click();
        // QPointer turns null when the sheet is deleted, so this waits for the save to succeed and
        // the sheet to go. The sheet has to be on the heap for that.
        QTRY_VERIFY(!sheet);
        QCOMPARE(
            sentBody(f, "PATCH", QStringLiteral("/api/apps/app_1")), QByteArray("{\"color\":\"#d95926\"}"));
    }

    void editFailureKeepsTheSheetOpenWithTheMessage()
    {
        CloudAppFixture f;
        f.cloud.answer(
            "PATCH", QStringLiteral("/api/apps/app_1"), FakeCloud::errorReply(500, QStringLiteral("Nope")));
        EditAppSheetModel model(f.app(), storedApp(QStringLiteral("#3366ff")), QColor());
        QSignalSpy saved(&model, &EditAppSheetModel::saved);
        model.name = QStringLiteral("Other");
        model.save();
        QTRY_COMPARE(model.error(), std::optional(QStringLiteral("Nope")));
        // No saved signal means the sheet isn't told to close, and the typed name stays so that
        // the user can try again.
        QCOMPARE(saved.size(), 0);
        QCOMPARE(model.name, QStringLiteral("Other"));
    }

    void createSheetRefusesToCloseWhileCreating()
    {
        CloudAppFixture f;
        f.cloud.hold("POST", appsPath);
        // The outer optional tells whether the callback has run, the inner one what it reported; a
        // single optional couldn't tell "not called yet" from "cancelled". The callback holds a
        // reference to it, so it is declared before the sheet.
        std::optional<std::optional<CreateAppResponse>> done;
        auto *sheet = new CreateAppSheet(
            f.app(), [&](const auto &created) { done = created; }, nullptr);
        QPointer guard(sheet);
        sheet->show();
        sheet->nameField()->setText(QStringLiteral("Shop"));
        QTest::mouseClick(sheet->createButton(), Qt::LeftButton);
        QTRY_COMPARE(f.cloud.heldCount(), 1);
        QVERIFY(!sheet->cancelButton()->isEnabled());
        // Escape is a second way to close a dialog besides the disabled Cancel button, and it has
        // to be refused too while the reply is held.
        QTest::keyClick(sheet, Qt::Key_Escape);
        QVERIFY(sheet->isVisible());
        f.cloud.release(0, FakeCloud::reply(FakeCloud::sampleCreatedApp().encode(), 201));
        QTRY_VERIFY(sheet->showsReadyView());
        // Reaching the view with the key reports nothing yet. The callback runs on the click on
        // Open below, and the sheet is deleted after that.
        QVERIFY(!done);
        saveShot(*sheet, QStringLiteral("cloud-create-ready"));
        QTest::mouseClick(sheet->openButton(), Qt::LeftButton);
        QVERIFY(done && done->has_value());
        QTRY_VERIFY(!guard);
    }
};

PELORIN_TEST(tst_CloudAppSheets)
#include "tst_CloudAppSheets.moc"
