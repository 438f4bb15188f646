/*
 * Drives the pane widgets as a user would, with keys, clicks and shown windows, and checks both
 * what they display and what they write back. Fields and the list editor are bound to a value held
 * in a Box, so a test can play the model by assigning to it and then read what the widget stored.
 * Banner and save-button tests build a PaneState over the model of an AppFixture; fades and the
 * end of a notice follow the fixture's clock, which the test moves by hand. Layout changes and
 * work finished on the event loop still need processEvents or a QTRY macro after the clock has
 * moved.
 */
#include "AppFixture.h"
#include "Panes/IntField.h"
#include "Panes/PaneActions.h"
#include "Panes/PaneBanners.h"
#include "Panes/PaneList.h"
#include "Panes/PaneState.h"
#include "Panes/PaneTestResultLabel.h"
#include "Panes/SaveWithPanel.h"
#include "Panes/SecretField.h"
#include "Settings/Masked.h"
#include "Settings/System/SysStringListEditor.h"
#include "SettingsFixture.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"
#include "Widgets/LoadingOverlay.h"

#include <QApplication>
#include <QFileDialog>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

// A value held by the test, observable like a model's member: a write that changes it notifies.
template<typename T> struct Box
{
    // The closures made by binding() capture this, so a Box has to stay in place and outlive the
    // widget bound to it. The tests declare the Box before the widget for that reason.
    explicit Box(T initial)
        : value(std::move(initial))
    { }
    PaneValue<T> binding()
    {
        return PaneValue<T>([this] { return value; },
            [this](const T &v) {
                // An equal write is dropped without a notification. That ends the loop when a
                // widget writes back the value it has just been told about.
                if (v != value)
                    assign(v);
            },
            [this](QObject *context, std::function<void()> onChange) {
                // The built-in objectNameChanged signal stands in for a change signal, since a
                // class template can't declare signals with Q_OBJECT. The connection belongs to
                // context, so it goes when the observing object is destroyed.
                return QObject::connect(&notifier, &QObject::objectNameChanged, context, std::move(onChange));
            });
    }
    // Sets the value as a model would, telling its observers.
    void assign(T v)
    {
        // The value is stored before the signal goes out, because observers read it back through
        // the getter during the call.
        value = std::move(v);
        // The signal is emitted only for a name that differs, so each call adds one more dot.
        // Assigning the same value twice therefore still notifies twice, unlike a write through
        // the binding.
        notifier.setObjectName(notifier.objectName() + u'.');
    }
    T value;
    QObject notifier;
};

// Longer than a fade, in whole frames.
constexpr qint64 fadeOver = PaneBanners::fadeDuration.count() + 50;

// A banner without an opacity effect is drawn at full strength, so it counts as 1.0. A result of
// 1.0 thus covers both a finished fade and no effect at all.
double opacity(QWidget *banner)
{
    const auto *effect = qobject_cast<QGraphicsOpacityEffect *>(banner->graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}

// The result of the parse is unwrapped without a check, so the text must be valid JSON: a string
// needs its own quotes inside the C++ literal.
JSONValue json(const char *text)
{
    return JSONValue::parse(QByteArray(text)).value();
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot it is named after. The tests share no members: each builds its own fixture, state and
// widgets.
class tst_PaneWidgets : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A row's caption is drawn whole: its underscores, which some fonts put below their descent,
    // show ("from plg_pdf_tools", never "from plg pdf tools").
    void listCaptionsKeepTheirUnderscores()
    {
        // At every size: where the underscore falls depends on the font's size.
        for (double points = 6; points <= 16; points += 0.5) {
            // A fresh list is built for each image, so the two compared differ in nothing but the
            // caption. The height fits the one row plus two pixels. Steps of 0.5 from 6 to 16 are
            // exact in binary, which gives 21 sizes with 16 included.
            const auto drawn = [points](const QString &caption) {
                PaneList list;
                QFont font = list.font();
                font.setPointSizeF(points);
                list.setFont(font);
                list.setRows({ PaneListRow {
                    .title = ShownText::ours(u"pdf_fill"_s), .lines = { ShownText::ours(caption) } } });
                list.resize(400, list.sizeHintForRow(0) + 2);
                list.show();
                return list.grab().toImage();
            };
            QVERIFY2(drawn(u"from plg_pdf_tools"_s) != drawn(u"from plg pdf tools"_s),
                qPrintable(QString::number(points)));
        }
    }

    void maskedIsSet_data()
    {
        // Both columns hold JSON text. A flag that reads as yes or no decides alone: value "x"
        // with flag 0 is not set, and a null value with flag true is. A null or object flag leaves
        // it to the value, where false counts as stored but null and an array do not.
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<bool>("expected");
        QTest::newRow("flag YES in capitals") << u"\"\""_s << u"\"YES\""_s << true;
        QTest::newRow("flag \"no\" wins over a value") << u"\"__masked__\""_s << u"\"no\""_s << false;
        QTest::newRow("flag \"false\"") << u"\"x\""_s << u"\"false\""_s << false;
        QTest::newRow("flag 0") << u"\"x\""_s << u"0"_s << false;
        QTest::newRow("flag true") << u"null"_s << u"true"_s << true;
        QTest::newRow("null flag, empty value") << u"\"\""_s << u"null"_s << false;
        QTest::newRow("null flag, sentinel") << u"\"__ZKCZFYB_JYPJJA__\""_s << u"null"_s << true;
        QTest::newRow("null flag, missing value") << u"null"_s << u"null"_s << false;
        QTest::newRow("object flag, Boolean value false counts as stored") << u"false"_s << u"{}"_s << true;
        QTest::newRow("null flag, array value") << u"[1]"_s << u"null"_s << false;
    }
    void maskedIsSet()
    {
        QFETCH(QString, value);
        QFETCH(QString, flag);
        QFETCH(bool, expected);
        QCOMPARE(Masked::isSet(json(value.toUtf8().constData()), json(flag.toUtf8().constData())), expected);
    }

    void intFieldClampsNewValues_data()
    {
        // The field under test runs from 1 to 20, so 25 comes back as 20, 0 as 1, and 7 is kept.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("expected");
        QTest::newRow("above the range") << u"25"_s << 20;
        QTest::newRow("below the range") << u"0"_s << 1;
        QTest::newRow("inside") << u"7"_s << 7;
    }
    void intFieldClampsNewValues()
    {
        QFETCH(QString, typed);
        QFETCH(int, expected);
        Box<int> value(40);
        // The starting value of 40 is already above the maximum of 20. Building and showing the
        // field must not write a clamped value into the model, or merely opening a pane would
        // change a setting.
        IntField field(
            ShownText::ours(u"Concurrent runs"_s), value.binding(), 1, 20, ShownText::ours(u"runs"_s));
        value.assign(50); // before the field shows: the value it first shows, as it is
        QCOMPARE(value.value, 50);
        field.show();
        QCOMPARE(field.spinBox()->value(), 50); // the first value shows as it is
        // With the old 50 selected, the typed digits replace it instead of being inserted into it.
        // Return then ends the edit, which is when the result is checked in both the model and the
        // spin box.
        field.spinBox()->selectAll();
        QTest::keyClicks(field.spinBox(), typed);
        QTest::keyClick(field.spinBox(), Qt::Key_Return);
        QCOMPARE(value.value, expected);
        QCOMPARE(field.spinBox()->value(), expected);

        // After the first display, a value from outside is clamped too. Assigning 99 notifies the
        // field, which writes 20 through the binding; both sides are checked with no event loop
        // turn between, so this must happen within the assign call.
        value.assign(99); // set by the pane
        QCOMPARE(value.value, 20);
        QCOMPARE(field.spinBox()->value(), 20);
    }

    void secretFieldShowsFourSituations()
    {
        Box<bool> isSet(true);
        Box<QString> text { QString() };
        bool cleared = false;
        // Clearing is left to the callback: the pane drops the stored secret and sets isSet to
        // false, and the field follows that binding.
        SecretField field(ShownText::ours(u"API key"_s), ShownText::ours(u"Used for chat"_s), isSet.binding(),
            text.binding(), [&] {
                cleared = true;
                isSet.assign(false);
            });
        field.show();
        // Stored and untouched.
        QCOMPARE(field.field()->placeholderText(), u"Saved \u00b7 type to replace"_s);
        QVERIFY(field.seal()->isVisible());
        QVERIFY(field.clearButton()->isVisible());
        QCOMPARE(field.field()->echoMode(), QLineEdit::Password);
        // Being replaced: one character hides the seal and Clear.
        QTest::keyClick(field.field(), Qt::Key_S);
        // The character reaches the bound text as it is typed, without Return.
        QCOMPARE(text.value, u"s"_s);
        QVERIFY(!field.seal()->isVisible());
        QVERIFY(!field.clearButton()->isVisible());
        // The line edit and the bound text are both emptied while isSet is still true, so the
        // field returns to its stored look and Clear can be clicked in the next step.
        field.field()->clear();
        text.assign(QString());
        QVERIFY(field.clearButton()->isVisible());
        // Cleared by the pane: not set.
        field.clearButton()->click();
        QVERIFY(cleared);
        QCOMPARE(field.field()->placeholderText(), u"Not set"_s);
        QVERIFY(!field.seal()->isVisible());
        QVERIFY(!field.clearButton()->isVisible());

        // Without onClear there is never a Clear.
        Box<bool> stored(true);
        Box<QString> none { QString() };
        // The state is the same as the first field's, stored and untouched, so the missing
        // callback is what keeps Clear away while the seal still shows.
        SecretField plain(ShownText::ours(u"Token"_s), std::nullopt, stored.binding(), none.binding());
        plain.show();
        QVERIFY(plain.seal()->isVisible());
        QVERIFY(!plain.clearButton()->isVisible());
    }

    void bannersFollowTheState()
    {
        Test::AppFixture f;
        PaneState state(*f.model);
        QWidget window;
        // The banners start without a parent; adding them to the window's layout makes the window
        // their owner. The window is declared after state, so it is destroyed first and the
        // banners never outlive the state they follow.
        auto &banners = *new PaneBanners(state);
        auto *column = new QVBoxLayout(&window);
        column->addWidget(&banners);
        column->addStretch();
        window.resize(600, 200);
        window.show();
        QVERIFY(!banners.isVisible()); // neither: no space taken
        state.setError(ShownText::ours(u"<b>Couldn't save</b>"_s));
        state.flash(ShownText::ours(u"Saved."_s));
        QVERIFY(banners.isVisible());
        // Both count as visible as soon as the state changes, although their fade has not moved
        // yet. The error is expected above the notice.
        QVERIFY(banners.errorBanner()->isVisible() && banners.noticeBanner()->isVisible());
        QVERIFY(banners.errorBanner()->mapTo(&window, QPoint()).y()
            < banners.noticeBanner()->mapTo(&window, QPoint()).y());
        QCOMPARE(banners.errorText()->textFormat(), Qt::PlainText); // runner text, not markup
        // The fade has to be over before the picture is taken, or the banners would be drawn half
        // transparent.
        f.clock.advance(fadeOver);
        Test::saveShotBothSchemes(window, u"pane-banners"_s);
        // Dismissing clears the error in the state at once and leaves the notice alone. The banner
        // itself stays until its fade out is done, which is why the clock moves again before
        // visibility is checked.
        banners.dismissButton()->click();
        QCOMPARE(state.error(), std::nullopt);
        QCOMPARE(state.notice(), u"Saved."_s);
        f.clock.advance(fadeOver);
        QVERIFY(!banners.errorBanner()->isVisible());
        QVERIFY(banners.noticeBanner()->isVisible());
    }

    // A notice comes after a click and goes by itself four seconds later: it floats over the top of
    // the pane, so the control the user reaches for next stays where it was. Only an error, which
    // stays until dismissed, takes room.
    void aNoticeMovesNothingUnderThePointer()
    {
        Test::AppFixture f;
        PaneState state(*f.model);
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *banners = new PaneBanners(state);
        auto *button = new QPushButton(u"Download"_s);
        column->addWidget(banners);
        column->addWidget(button);
        column->addStretch();
        window.resize(600, 300);
        window.show();
        // The button has its real place only once the window is laid out and exposed; a geometry
        // taken earlier would make the later comparisons meaningless.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect before = button->geometry();

        state.flash(ShownText::ours(u"Exported to ~/Downloads/report.html."_s));
        f.clock.advance(fadeOver);
        QVERIFY(banners->noticeBanner()->isVisible());
        QCOMPARE(banners->noticeText()->text(), u"Exported to ~/Downloads/report.html."_s);
        // Lets a pending layout pass run. Without it the button would be unmoved simply because
        // nothing had been laid out again.
        QCoreApplication::processEvents();
        QCOMPARE(button->geometry(), before);
        const QRect notice(
            banners->noticeBanner()->mapTo(&window, QPoint()), banners->noticeBanner()->size());
        QVERIFY2(notice.top() < 40 && notice.width() > 400, "the notice floats over the top of the pane");
        QLabel *text = banners->noticeText();
        QVERIFY(text->height() >= text->heightForWidth(text->width())); // the whole notice shows
        // childAt returns the topmost child at that point, so getting the notice's label proves
        // that it lies above the other widgets there.
        QCOMPARE(window.childAt(notice.center()), banners->noticeText()); // drawn above the pane

        // The notice has to run out first and then fade, so the clock moves by the sum of both.
        f.clock.advance(std::chrono::milliseconds(PaneState::noticeDuration).count() + fadeOver);
        QTRY_VERIFY(!banners->noticeBanner()->isVisible());
        QCoreApplication::processEvents();
        QCOMPARE(button->geometry(), before);

        state.setError(ShownText::ours(u"Couldn't save"_s)); // stays until dismissed: it takes its room
        QTRY_VERIFY(button->geometry().top() > before.top());
    }

    // Each banner fades in as it appears and out, still showing its text, before it goes.
    void bannersFadeOnTheClock()
    {
        Test::AppFixture f;
        PaneState state(*f.model);
        QWidget window;
        auto &banners = *new PaneBanners(state, &window);
        window.resize(600, 200);
        window.show();
        QWidget *notice = banners.noticeBanner();
        state.flash(ShownText::ours(u"Saved."_s));
        QVERIFY(notice->isVisible());
        QCOMPARE(opacity(notice), 0.0);
        // Half a fade should give an opacity near one half. The check takes anything between 0.2
        // and 0.8, because the fade moves in frames and need not land on an exact value.
        f.clock.advance(PaneBanners::fadeDuration.count() / 2);
        QVERIFY2(
            opacity(notice) > 0.2 && opacity(notice) < 0.8, qPrintable(QString::number(opacity(notice))));
        f.clock.advance(fadeOver);
        QCOMPARE(opacity(notice), 1.0);

        // With a fade of d, the clock has moved d/2 and then d + 50 since the flash. Adding the
        // notice's duration less d + 50 puts it d/2 past the end of the notice, so the state is
        // already empty while the banner is still partly through its fade out.
        f.clock.advance(std::chrono::milliseconds(PaneState::noticeDuration).count() - fadeOver);
        QTRY_COMPARE(state.notice(), std::nullopt);
        QVERIFY(notice->isVisible());
        QCOMPARE(banners.noticeText()->text(), u"Saved."_s);
        QVERIFY(opacity(notice) < 1.0);
        f.clock.advance(fadeOver);
        QVERIFY(!notice->isVisible());
        QVERIFY(!banners.isVisible()); // no space taken again

        // Back before it has gone: it fades in again from where it was.
        state.setError(ShownText::ours(u"Couldn't save"_s));
        f.clock.advance(fadeOver);
        state.setError(std::nullopt);
        f.clock.advance(PaneBanners::fadeDuration.count() / 2);
        // Taken halfway through the fade out. The clock stands still until the next comparison, so
        // an equal opacity shows that the new error neither restarts from 0 nor jumps to 1.
        const double midway = opacity(banners.errorBanner());
        state.setError(ShownText::ours(u"Couldn't save again"_s));
        QCOMPARE(opacity(banners.errorBanner()), midway);
        f.clock.advance(fadeOver);
        QCOMPARE(opacity(banners.errorBanner()), 1.0);
        QCOMPARE(banners.errorText()->text(), u"Couldn't save again"_s);
    }

    void saveButtonFollowsSaving()
    {
        Test::AppFixture f;
        // The reply is withheld until the test releases it, which keeps the save running for as
        // long as the checks need.
        f.runner.route("GET", u"/api/held"_s, Test::FakeResponse::held());
        PaneState state(*f.model);
        int saves = 0;
        QWidget window;
        PaneActions *actions = PaneActions::forState(
            state, [&] { ++saves; }, nullptr, &window);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QPushButton *save = actions->saveButton();
        QCOMPARE(save->text(), u"Save"_s);
        QCOMPARE(save->shortcut(), QKeySequence(QKeySequence::Save));
        QVERIFY(save->isVisible());
        save->click();
        QCOMPARE(saves, 1);

        // The button is checked straight after this call, before the event loop runs, so run()
        // must mark the state as busy before it returns. The task is kept to be waited for below.
        auto run = state.run(u"save"_s, std::nullopt, [](RunnerClient client, CancellationToken cancel) {
            return heldRequest(std::move(client), cancel);
        });
        QVERIFY(!save->isEnabled());
        QVERIFY(save->text().isEmpty()); // the spinner in its place
        save->click(); // a disabled button takes no click and no shortcut
        QCOMPARE(saves, 1);
        // The request arrives on a later turn of the event loop, and there is nothing to release
        // at index 0 until it has.
        QTRY_COMPARE(f.runner.heldCount(), 1);
        f.runner.release(0, Test::FakeResponse::json("{}"));
        QCoro::waitFor(std::move(run));
        QVERIFY(save->isEnabled());
        // QPushButton::setText replaces the shortcut with the one in the new text, or with none.
        // Going from "Save" to empty and back would lose it unless it were set again.
        QCOMPARE(save->shortcut(), QKeySequence(QKeySequence::Save)); // kept across the text changes
        // Nothing is running now, so this disables the button separately from the saving state.
        actions->setSaveDisabled(true);
        QVERIFY(!save->isEnabled());
    }

    void testResultLabelShowsEachOutcome()
    {
        QWidget window;
        auto &label = *new PaneTestResultLabel(&window);
        window.resize(300, 100);
        window.show();
        QVERIFY(!label.isVisible());
        label.setResult(PaneTestResult::testing());
        QVERIFY(label.spinner()->isVisible());
        QVERIFY(!label.text()->isVisible());
        // The message contains tags so that a label guessing its format would render them; the
        // text must come out literally.
        label.setResult(PaneTestResult::failed(ShownText::ours(u"<i>401</i> bad key"_s)));
        QVERIFY(!label.spinner()->isVisible());
        QCOMPARE(label.text()->text(), u"<i>401</i> bad key"_s);
        QCOMPARE(label.text()->textFormat(), Qt::PlainText);
        QVERIFY(label.text()->textInteractionFlags() & Qt::TextSelectableByMouse);
        // The cap on height depends on the outcome: under four lines for a failure, which may need
        // explaining, and under three for a success.
        QVERIFY(label.text()->maximumHeight() < label.text()->fontMetrics().lineSpacing() * 4);
        label.setResult(PaneTestResult::ok(ShownText::ours(u"Connected"_s)));
        QVERIFY(label.text()->maximumHeight() < label.text()->fontMetrics().lineSpacing() * 3);
        label.setResult(std::nullopt);
        QVERIFY(!label.isVisible());

        // In a pane's row a short result reads on one line.
        QWidget pane;
        auto *column = new QVBoxLayout(&pane);
        auto *inRow = new PaneTestResultLabel;
        column->addWidget(inRow);
        column->addStretch();
        pane.resize(520, 120);
        pane.show();
        inRow->setResult(PaneTestResult::ok(ShownText::ours(u"Connected in 412 ms"_s)));
        QTRY_VERIFY(inRow->text()->isVisible());
        QCoreApplication::processEvents();
        QLabel *text = inRow->text();
        // The label has to be at least as wide as its text on a single line, and the height check
        // below confirms that it did not wrap.
        QVERIFY2(text->width() >= text->fontMetrics().horizontalAdvance(text->text()),
            qPrintable(QString::number(text->width())));
        QVERIFY(text->height() < text->fontMetrics().lineSpacing() * 2);
    }

    void listEditorAddsAndRemoves()
    {
        Box<QList<Outside>> items { QList<Outside>() };
        SysStringListEditor editor(ShownText::ours(u"Blocked domains"_s),
            ShownText::ours(u"Browser automation can't visit these."_s), u"example.com"_s, items.binding());
        editor.show();
        QVERIFY(editor.findChild<QLabel *>(u"none"_s));
        QVERIFY(!editor.addButton()->isEnabled());

        // What is typed is trimmed and put in lower case before it is stored, so "  Alpha "
        // becomes "alpha".
        QTest::keyClicks(editor.draftField(), u"  Alpha "_s);
        QTest::keyClick(editor.draftField(), Qt::Key_Return);
        QCOMPARE(items.value, QList({ Outside(u"alpha"_s) }));
        QVERIFY(editor.draftField()->text().isEmpty());

        // In lower case this is the "alpha" already in the list. Add stays disabled and Return
        // does nothing, and the draft is kept, whereas a successful add empties it.
        QTest::keyClicks(editor.draftField(), u"ALPHA"_s);
        QVERIFY(!editor.addButton()->isEnabled());
        QTest::keyClick(editor.draftField(), Qt::Key_Return);
        QCOMPARE(items.value, QList({ Outside(u"alpha"_s) }));
        QCOMPARE(editor.draftField()->text(), u"ALPHA"_s);
        editor.draftField()->setText(u"   "_s);
        QVERIFY(!editor.addButton()->isEnabled());

        // What the caller supplies stays as it is; one click removes every copy.
        items.assign({ Outside(u"Beta"_s), Outside(u"alpha"_s), Outside(u"Beta"_s) });
        QCOMPARE(editor.removeButtons().size(), 3);
        // The two escapes are Unicode isolates, which keep a right-to-left entry from reordering
        // the words around it.
        QCOMPARE(editor.removeButtons().at(0)->toolTip(), OutsideText::toolTip(u"Remove \u2068Beta\u2069"_s));
        // Index 2 is the second "Beta". Removal goes by value, so the one at index 0 goes with it
        // and "alpha" remains.
        editor.removeButtons().at(2)->click();
        QCOMPARE(items.value, QList({ Outside(u"alpha"_s) }));
        QTRY_COMPARE(editor.removeButtons().size(), 1);
    }

    void saveWithPanelWritesOnlyWhenConfirmed()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(u"export.json"_s);
        // Cancelled: nothing written.
        QTimer::singleShot(0, [] {
            // The call below blocks in a modal dialog, so the timer is set beforehand and fires
            // inside the dialog's own event loop. Otherwise the test would wait for a user.
            if (QWidget *dialog = QApplication::activeModalWidget())
                dialog->close();
        });
        // Cancelling is not a failure: the result has a value, and that value is an empty
        // optional. An error is kept for a write that fails.
        const auto cancelled = saveWithPanel(nullptr, "{}", target, { u"JSON (*.json)"_s });
        QVERIFY(cancelled.has_value());
        QCOMPARE(*cancelled, std::nullopt);
        QVERIFY(!QFile::exists(target));

        QTimer::singleShot(0, [] {
            // Accepting without touching the dialog takes the suggested path, so the file must end
            // up exactly at target.
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                dialog->accept();
        });
        const auto saved = saveWithPanel(nullptr, "{\"a\":1}", target, { u"JSON (*.json)"_s });
        QVERIFY(saved.has_value());
        QCOMPARE(*saved, target);
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("{\"a\":1}"));

        // The parent folders are not created on the way: a path inside a missing folder gives an
        // error with a text to show.
        const auto refused = writeAtomically(dir.filePath(u"missing/folder/x.json"_s), "x");
        QVERIFY(!refused.has_value());
        QVERIFY(!refused.error().isEmpty());
    }

private:
    // The parameters are taken by value because the coroutine is suspended during the request.
    // They are copied into its frame, so they outlive the lambda that starts it.
    static QCoro::Task<PaneResult> heldRequest(RunnerClient client, CancellationToken cancel)
    {
        HttpRequest request;
        // The route set up in the test is "/api/held", so the client puts "/api" in front of this
        // path.
        request.path = UrlPath("/held");
        request.cancel = cancel;
        const auto reply = co_await client.act(std::move(request));
        if (!reply)
            co_return std::unexpected(PaneError(reply.error()));
        co_return PaneResult();
    }
};

PELORIN_TEST(tst_PaneWidgets)
#include "tst_PaneWidgets.moc"
