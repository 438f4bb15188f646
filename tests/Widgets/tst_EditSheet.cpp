// The editing sheet: what the user's own changes are (and what a program's or a tab's are not),
// that every way of closing it asks once it holds one, that Cancel keeps it as it was and
// "Discard Changes" closes it, and that shown in a window with a guard, the guard's ways out ask it.
#include "TestRegistry.h"
#include "Widgets/EditSheet.h"
#include "Widgets/SegmentedControl.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

// A sheet over a window: a text field, a text area, a picker, a switch, a stepper, tabs, and Cancel.
struct Sheet
{
    QWidget window;
    QPointer<EditSheet> sheet = new EditSheet(&window);
    QLineEdit *name = new QLineEdit(u"stored"_s);
    QPlainTextEdit *notes = new QPlainTextEdit;
    QComboBox *kind = new QComboBox;
    QCheckBox *enabled = new QCheckBox(u"Enabled"_s);
    QSpinBox *limit = new QSpinBox;
    SegmentedControl *tabs = new SegmentedControl;
    QPushButton *cancel = new QPushButton(u"Cancel"_s);
    QSpinBox *later = nullptr; // a field of a row built after the sheet showed

    Sheet()
    {
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        auto *column = new QVBoxLayout(sheet);
        kind->addItems({ u"a"_s, u"b"_s });
        tabs->setOptions({ u"General"_s, u"More"_s });
        markNotAnEdit(tabs);
        for (QWidget *field :
            std::initializer_list<QWidget *> { name, notes, kind, enabled, limit, tabs, cancel })
            column->addWidget(field);
        QObject::connect(cancel, &QPushButton::clicked, sheet, &QDialog::reject);
        window.resize(600, 400);
        window.show();
        sheet->open();
    }

    bool shown() const { return sheet && sheet->isVisible(); }

    void answer(const QString &button) const
    {
        QVERIFY(sheet);
        QMessageBox *box = sheet->question();
        QVERIFY(box);
        for (QAbstractButton *candidate : box->buttons()) {
            if (candidate->text() == button)
                return candidate->click();
        }
        QFAIL("no such button");
    }
};

using Change = std::function<void(Sheet &)>;

} // namespace

class tst_EditSheet : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void onlyTheUsersChangesAreEdits_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("edited");
        QTest::newRow("nothing") << Change([](Sheet &) {}) << false;
        QTest::newRow("typed into the field")
            << Change([](Sheet &s) { QTest::keyClicks(s.name, u"x"_s); }) << true;
        QTest::newRow("typed into the text area")
            << Change([](Sheet &s) { QTest::keyClicks(s.notes, u"x"_s); }) << true;
        QTest::newRow("picked in the combo box") << Change([](Sheet &s) {
            s.kind->setFocus();
            QTest::keyClick(s.kind, Qt::Key_Down);
        }) << true;
        QTest::newRow("clicked the switch") << Change([](Sheet &s) { s.enabled->click(); }) << true;
        QTest::newRow("stepped the focused stepper") << Change([](Sheet &s) {
            s.limit->setFocus();
            QTest::keyClick(s.limit, Qt::Key_Up);
        }) << true;
        QTest::newRow("typed into a row built after the sheet showed") << Change([](Sheet &s) {
            s.later = new QSpinBox;
            s.sheet->layout()->addWidget(s.later);
            QTRY_VERIFY(s.later->isVisible());
            QTest::keyClicks(s.later, u"7"_s);
        }) << true;
        QTest::newRow("the program filled every field") << Change([](Sheet &s) {
            s.name->setText(u"loaded"_s);
            s.notes->setPlainText(u"loaded"_s);
            s.kind->setCurrentIndex(1);
            s.enabled->setChecked(true);
            s.limit->setValue(5);
        }) << false;
        QTest::newRow("typed and put back as loaded") << Change([](Sheet &s) {
            QTest::keyClicks(s.name, u"x"_s);
            QTest::keyClick(s.name, Qt::Key_Backspace);
            QTest::keyClicks(s.notes, u"x"_s);
            QTest::keyClick(s.notes, Qt::Key_Backspace);
        }) << false;
        QTest::newRow("clicked the switch twice") << Change([](Sheet &s) {
            s.enabled->click();
            s.enabled->click();
        }) << false;
        QTest::newRow("picked and picked back") << Change([](Sheet &s) {
            s.kind->setFocus();
            QTest::keyClick(s.kind, Qt::Key_Down);
            QTest::keyClick(s.kind, Qt::Key_Up);
        }) << false;
        QTest::newRow("typed, then the program loaded a new value") << Change([](Sheet &s) {
            QTest::keyClicks(s.name, u"x"_s);
            s.enabled->click();
            QTRY_VERIFY(s.sheet->isEdited());
            s.name->setText(u"reloaded"_s);
            s.enabled->setChecked(false);
        }) << false;
        QTest::newRow("the program changed a field the user then changed") << Change([](Sheet &s) {
            s.enabled->setChecked(true);
            QCoreApplication::processEvents(); // the program's change settles
            s.enabled->click();
        }) << true;
        QTest::newRow("switched tabs") << Change([](Sheet &s) {
            const auto buttons = s.tabs->findChildren<QAbstractButton *>();
            QVERIFY(!buttons.isEmpty());
            buttons.last()->click();
        }) << false;
    }
    void onlyTheUsersChangesAreEdits()
    {
        QFETCH(Change, change);
        QFETCH(bool, edited);
        Sheet s;
        QVERIFY(QTest::qWaitForWindowExposed(s.sheet));
        change(s);
        QVERIFY(s.sheet);
        QCOMPARE(s.sheet->isEdited(), edited);
        s.sheet->markClean();
        QVERIFY(!s.sheet->isEdited());
    }

    // Each way the user closes an edited sheet asks; Cancel keeps the sheet and what was typed, a
    // second try asks again, and "Discard Changes" closes it. Unedited, it closes at once.
    void everyCloseAsksOnceEdited_data()
    {
        QTest::addColumn<Change>("close");
        QTest::newRow("Escape") << Change([](Sheet &s) { QTest::keyClick(s.name, Qt::Key_Escape); });
        QTest::newRow("Cancel") << Change([](Sheet &s) { s.cancel->click(); });
        QTest::newRow("the close button") << Change([](Sheet &s) { s.sheet->close(); });
    }
    void everyCloseAsksOnceEdited()
    {
        QFETCH(Change, close);
        {
            Sheet s;
            QSignalSpy finished(s.sheet.data(), &QDialog::finished);
            close(s);
            QTRY_VERIFY(!s.sheet);
            QCOMPARE(finished.count(), 1);
        }
        Sheet s;
        QSignalSpy finished(s.sheet.data(), &QDialog::finished);
        QTest::keyClicks(s.name, u" edit"_s);
        close(s);
        QTRY_VERIFY(s.sheet && s.sheet->question());
        QCOMPARE(s.sheet->question()->text(), u"Discard unsaved changes?"_s);
        QVERIFY(s.shown());
        s.answer(u"Cancel"_s);
        QTRY_VERIFY(s.sheet && !s.sheet->question());
        QVERIFY(s.shown());
        QCOMPARE(s.name->text(), u"stored edit"_s);
        QCOMPARE(finished.count(), 0);

        close(s);
        QTRY_VERIFY(s.sheet && s.sheet->question());
        s.answer(u"Discard Changes"_s);
        QTRY_VERIFY(!s.sheet);
        QCOMPARE(finished.count(), 1);
    }

    // A save that closes the sheet (accept) asks nothing.
    void acceptClosesWithoutAsking()
    {
        Sheet s;
        QTest::keyClicks(s.name, u"x"_s);
        s.sheet->accept();
        QTRY_VERIFY(!s.sheet);
    }

    // Shown in a window the guard is attached to, the sheet holds its edit there: a way out of the
    // window asks the sheet's question, Cancel keeps both, and "Discard Changes" closes the sheet
    // before the way out goes on.
    void aSheetInAGuardedWindowIsAskedByItsWaysOut()
    {
        EditGuard guard;
        Sheet s;
        guard.attach(&s.window);
        s.sheet->hide();
        s.sheet->open(); // shown again, now under the guard
        QVERIFY(guard.edited(EditGuard::Scope::within(&s.window)).isEmpty());
        QTest::keyClicks(s.name, u"x"_s);
        QCOMPARE(guard.edited(EditGuard::Scope::within(&s.window)), QList<QObject *> { s.sheet.data() });

        int left = 0;
        QVERIFY(!guard.leave(EditGuard::Scope::within(&s.window), [&] { ++left; }));
        QTRY_VERIFY(s.sheet && s.sheet->question());
        s.answer(u"Cancel"_s);
        QTRY_VERIFY(!guard.isAsking());
        QVERIFY(s.shown());
        QCOMPARE(left, 0);

        QVERIFY(!guard.leave(EditGuard::Scope::within(&s.window), [&] {
            ++left;
            QVERIFY(!s.shown()); // the sheet went first
        }));
        QTRY_VERIFY(s.sheet && s.sheet->question());
        s.answer(u"Discard Changes"_s);
        QTRY_COMPARE(left, 1);
        QTRY_VERIFY(!s.sheet);
    }
};

PELORIN_TEST(tst_EditSheet)
#include "tst_EditSheet.moc"
