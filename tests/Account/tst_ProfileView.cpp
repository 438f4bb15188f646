// The Profile page offscreen: the sections that follow the account's password knowledge, the
// rename and password buttons, and the deletion sheet's keys.
#include "Account/DeleteAccountSheet.h"
#include "Account/ProfileModel.h"
#include "Account/ProfileView.h"
#include "AppFixture.h"
#include "PageWidths.h"
#include "Panes/RunnerPane.h"
#include "TestRegistry.h"
#include "Widgets/Theme.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using namespace Pelorin;
using namespace Pelorin::Test;
using namespace Qt::StringLiterals;

namespace {

// Builds a signed-in page whose profile answer is the JSON passed in. The other three answers are
// fixed, so a test varies the account alone.
struct ProfileViewHarness
{
    // Declared before `view` so that it is destroyed after it: the view is built on `*f.model`.
    AppFixture f;
    std::unique_ptr<ProfileView> view;

    explicit ProfileViewHarness(const QByteArray &profile)
    {
        // The answers are in place before the sign-in and before the view exists, so no request
        // made by either can come ahead of its route.
        f.runner.route("GET", u"/api/auth/status"_s, FakeResponse::json(R"({"hasUser":true})"));
        f.runner.route("GET", u"/api/auth/validate"_s, FakeResponse::json(R"({"valid":true})"));
        f.runner.route("GET", u"/api/auth/profile"_s, FakeResponse::json(profile));
        f.runner.route("GET", u"/api/security/mfa/status"_s, FakeResponse::json(R"({"enabled":true})"));
        f.signInConnected();
        view = std::make_unique<ProfileView>(*f.model);
        view->resize(760, 1100);
        // Without this the `isVisible()` checks would fail for each section, since a child of a
        // hidden window is not visible.
        view->show();
    }
};

} // namespace

// Qt Test runs each private slot as a test. Each builds its own harness, so typed text and loaded
// accounts don't carry over.
class tst_ProfileView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void changeSectionRenameAndShots()
    {
        ProfileViewHarness h(
            R"({"id":"acc-1","name":"Ada Lovelace","createdAt":"2024-05-01T10:00:00Z","hasPassword":true})");
        // The profile arrives through the event loop, so this waits. The plain checks after it
        // rely on the content being there.
        QTRY_COMPARE(h.view->gate()->presentation(), RunnerPaneModel::Presentation::Content);
        QVERIFY(h.view->changeSection()->isVisible());
        QVERIFY(!h.view->setSection()->isVisible());
        QCOMPARE(h.view->mfaStatus()->text(), u"On"_s);
        QCOMPARE(h.view->mfaButton()->text(), u"Manage…"_s);
        QVERIFY(!h.view->forgetButton()->isEnabled());
        QVERIFY(!h.view->renameButton()->isEnabled());
        QVERIFY(!h.view->exportBar()->isVisible());
        // Rename is off while the field holds the loaded name; typing " 2" changes it and turns
        // the button on.
        QTest::keyClicks(h.view->nameField(), u" 2"_s);
        QVERIFY(h.view->renameButton()->isEnabled());

        // Eight characters but only one of the four kinds, lowercase, so the label states the mix
        // rule and the button stays off.
        QTest::keyClicks(h.view->newPasswordField(), u"abcdefgh"_s);
        QCOMPARE(h.view->ruleLabel()->text(), u"Mix at least 3 of: uppercase, lowercase, number, symbol."_s);
        QVERIFY(!h.view->changePasswordButton()->isEnabled());
        // Each section's content keeps clear of its frame.
        for (QGroupBox *box : h.view->findChildren<QGroupBox *>()) {
            // Every group box on the page needs a layout for this loop. The box's title is the
            // failure message, to tell which section failed.
            const QMargins margins = box->layout()->contentsMargins();
            QVERIFY2(
                margins.left() > 0 && margins.right() > 0 && margins.bottom() > 0, qPrintable(box->title()));
        }
        saveShot(*h.view, u"profile"_s);
        Theme::apply(true);
        QCoreApplication::processEvents();
        saveShot(*h.view, u"profile-dark"_s);
        // The theme outlives this view, so it is put back for the tests that follow.
        Theme::apply(false);
    }

    // A runner's name of a megabyte shows its beginning in the title, the rest in the tooltip: the
    // whole name in a label held the window at each layout.
    void aLongNameShowsItsBeginning()
    {
        const QString name = u"Ada "_s + QString(1 << 20, u'x');
        // The name goes into the JSON unescaped, so it must hold no quote or backslash.
        ProfileViewHarness h(R"({"id":"acc-1","name":")" + name.toUtf8() + R"(","hasPassword":true})");
        QTRY_COMPARE(h.view->gate()->presentation(), RunnerPaneModel::Presentation::Content);
        QLabel *title = nullptr;
        // The title is found by its text. "Ada x" still matches once the name is cut, as the cut
        // keeps the beginning.
        for (QLabel *label : h.view->findChildren<QLabel *>())
            if (label->text().startsWith(u"Ada x"))
                title = label;
        QVERIFY(title);
        // 2000 is a ceiling, not the exact cut: the full name has 4 + 1,048,576 characters.
        QVERIFY(title->text().size() < 2000);
        QVERIFY(title->text().endsWith(u'…'));
        QVERIFY(!title->toolTip().isEmpty());
        // Its field shows the start, not to be edited: a rename would send the name cut at the field.
        QVERIFY(h.view->nameField()->isReadOnly());
        QVERIFY(h.view->nameField()->text().size() < 2000);

        // A 300-character word for a name keeps the page inside its window.
        ProfileViewHarness word(
            R"({"id":"acc-1","name":")" + QByteArray(300, 'w') + R"(","hasPassword":true})");
        QTRY_COMPARE(word.view->gate()->presentation(), RunnerPaneModel::Presentation::Content);
        word.view->show();
        // An empty result means the page fits; otherwise the text becomes the failure message.
        const QString wide = Test::tooWideAtEitherSize(*word.view);
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
    }

    // The account's id is the runner's too: a megabyte one shows its beginning, and a 300-character
    // one keeps the page inside its window.
    void aLongIdShowsItsBeginning()
    {
        ProfileViewHarness h(
            R"({"id":")" + QByteArray(1 << 20, 'i') + R"(","name":"Ada","hasPassword":true})");
        QTRY_COMPARE(h.view->gate()->presentation(), RunnerPaneModel::Presentation::Content);
        QLabel *id = nullptr;
        for (QLabel *label : h.view->findChildren<QLabel *>())
            if (label->text().startsWith(u"iiii"))
                id = label;
        QVERIFY(id);
        QVERIFY(id->text().size() < 2000);

        // A run of letters without a space gives word wrapping nowhere to break, so it tests the
        // width harder than a long sentence.
        ProfileViewHarness word(
            R"({"id":")" + QByteArray(300, 'i') + R"(","name":"Ada","hasPassword":true})");
        QTRY_COMPARE(word.view->gate()->presentation(), RunnerPaneModel::Presentation::Content);
        const QString wide = Test::tooWideAtEitherSize(*word.view);
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
    }

    void gitHubAccountWithoutPasswordSetsOne()
    {
        // There is no `hasPassword` here, and the page offers to set a password instead of
        // changing one.
        ProfileViewHarness h(R"({"id":"acc-2","name":"Grace","authProvider":"github"})");
        QTRY_COMPARE(h.view->gate()->presentation(), RunnerPaneModel::Presentation::Content);
        QVERIFY(h.view->setSection()->isVisible());
        QVERIFY(!h.view->changeSection()->isVisible());
        QVERIFY(!h.view->deleteButton()->isEnabled());
        QVERIFY(h.view->deleteSubtitle()->text().startsWith(u"Needs the account password. This account"_s));
        // Upper case, lower case, digits and a symbol meet the mix rule, and both fields match, so
        // the button turns on.
        QTest::keyClicks(h.view->setNewPasswordField(), u"Secret-123"_s);
        QTest::keyClicks(h.view->setConfirmPasswordField(), u"Secret-123"_s);
        QVERIFY(h.view->setPasswordButton()->isEnabled());
    }

    void deleteSheetKeys()
    {
        ProfileViewHarness h(R"({"id":"u1","name":"Ada","hasPassword":true})");
        QTRY_COMPARE(h.view->gate()->presentation(), RunnerPaneModel::Presentation::Content);
        h.f.runner.route("GET", u"/api/cloud/connect"_s, FakeResponse::json(R"({"connected":false})"));
        // The refusal is routed before the sheet opens, so the deletion sent below is answered
        // with 401.
        h.f.runner.route("DELETE", u"/api/auth/account"_s, FakeResponse::json(R"({"error":"nope"})", 401));
        auto *sheet = qobject_cast<DeleteAccountSheet *>(h.view->showDeleteSheet());
        QVERIFY(sheet);
        QTest::keyClicks(sheet->passwordField(), u"wrong pw"_s);
        QTest::keyClick(sheet->passwordField(), Qt::Key_Return); // not acknowledged: nothing
        QVERIFY(!sheet->busy());
        QVERIFY(!sheet->deleteButton()->isEnabled());
        sheet->acknowledgement()->setChecked(true);
        QTest::keyClick(sheet->passwordField(), Qt::Key_Return);
        // Checked right after the key, before the answer is waited for: the same Return that did
        // nothing above now starts the deletion.
        QVERIFY(sheet->busy());
        // The sheet shows its own words for the 401, not the "nope" from the body.
        QTRY_COMPARE(sheet->errorLabel()->text(), u"That password is incorrect."_s);
        QVERIFY(sheet->isVisible());
        // The refused password stays in the field, to be corrected rather than typed again.
        QCOMPARE(sheet->passwordField()->text(), u"wrong pw"_s);
        saveShot(*sheet, u"profile-delete-sheet"_s);
        // QPointer turns null when its object is destroyed, so this proves that Escape deletes the
        // sheet and doesn't just hide it. The wait allows for a deferred deletion; `sheet` must
        // not be used afterwards.
        QPointer guard(sheet);
        QTest::keyClick(sheet, Qt::Key_Escape);
        QTRY_VERIFY(!guard);
    }
};

// The moc include after this is needed because the Q_OBJECT class is defined in a .cpp, not in a
// header.
PELORIN_TEST(tst_ProfileView)
#include "tst_ProfileView.moc"
