/*
 * Checks two-factor set-up from its text helpers up to the finished pane. Code clean-up, key
 * grouping and QR rendering are tested as plain functions, with a real decoder reading the
 * rendered images back. The model and the pane talk to a fake runner: a test starts the
 * supervisor, makes the fixture ready, scripts the routes it needs and only then loads the model
 * or shows the pane. Later checks in a test build on the state left by earlier ones, and the
 * runner's recorded requests show what was sent and what was held back.
 */
#include "Panes/PaneState.h"
#include "Runner/RunnerAuth.h"
#include "SecretSinks.h"
#include "Settings/Connect/ConnPasswordSheet.h"
#include "Settings/Connect/ConnQRCode.h"
#include "Settings/Connect/ConnQRCodeView.h"
#include "Settings/Connect/SecurityModel.h"
#include "Settings/Connect/SecurityPane.h"
#include "SettingsFixture.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <zbar.h>

#include <cstring>
#include <memory>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;

namespace {

// Counts recorded requests whose method and path both match exactly; each comparison adds 0 or 1.
// A result of 0 proves that a step was refused before it reached the network.
int securityCount(const Test::FakeServer &runner, const QByteArray &method, const QString &path)
{
    int n = 0;
    for (const auto &request : runner.requests())
        n += request.method == method && request.path == path;
    return n;
}

// Whether the module at (x, y) (quiet zone included) is dark.
bool securityDark(const QImage &image, int x, int y)
{
    // Samples the middle of the module, away from its edges. With 8 pixels to a module, module 2
    // would be read at pixel 2 * 8 + 4 = 20.
    const int px = ConnQRCode::modulePixels;
    return qGray(image.pixel(x * px + px / 2, y * px + px / 2)) < 128;
}

// The texts a real decoder reads from the image; raw bytes, so UTF-8 is not re-guessed.
QList<QByteArray> securityDecoded(const QImage &image)
{
    // One byte of brightness per pixel is the layout that the Y800 format below promises to zbar.
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    const int w = gray.width();
    const int h = gray.height();
    // Widening before the multiplication keeps the size out of int arithmetic. The buffer can
    // start uninitialised because the loop fills every row.
    QByteArray pixels(qsizetype(w) * h, Qt::Uninitialized);
    // QImage pads its rows to a multiple of four bytes while zbar expects them packed, so rows are
    // copied one at a time: a row 30 pixels wide takes 32 bytes in the image and 30 here.
    for (int y = 0; y < h; ++y)
        std::memcpy(pixels.data() + qsizetype(y) * w, gray.constScanLine(y), size_t(w));
    std::unique_ptr<zbar::zbar_image_scanner_t, decltype(&zbar::zbar_image_scanner_destroy)> scanner(
        zbar::zbar_image_scanner_create(), &zbar::zbar_image_scanner_destroy);
    // Turns all symbol types off before the next line turns QR codes back on. In the other order
    // this call would disable QR codes again.
    zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
    // Binary mode hands over the bytes as they were encoded, without zbar guessing a character set
    // and converting them.
    zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_BINARY, 1);
    std::unique_ptr<zbar::zbar_image_t, decltype(&zbar::zbar_image_destroy)> zimage(
        zbar::zbar_image_create(), &zbar::zbar_image_destroy);
    zbar::zbar_image_set_format(zimage.get(), zbar_fourcc('Y', '8', '0', '0'));
    zbar::zbar_image_set_size(zimage.get(), unsigned(w), unsigned(h));
    // With a null cleanup handler zbar neither owns nor frees the data. The buffer must therefore
    // outlive the image, and it does, being declared earlier and so destroyed later.
    zbar::zbar_image_set_data(zimage.get(), pixels.constData(), unsigned(pixels.size()), nullptr);
    QList<QByteArray> texts;
    // A negative result is an error and 0 means nothing was found; both come back as an empty
    // list.
    if (zbar::zbar_scan_image(scanner.get(), zimage.get()) <= 0)
        return texts;
    for (const zbar::zbar_symbol_t *symbol = zbar::zbar_image_first_symbol(zimage.get()); symbol;
         symbol = zbar::zbar_symbol_next(symbol)) {
        // The bytes are copied with their explicit length, so the list stays valid after the zbar
        // image is destroyed.
        if (zbar::zbar_symbol_get_type(symbol) == zbar::ZBAR_QRCODE)
            texts.append(QByteArray(
                zbar::zbar_symbol_get_data(symbol), qsizetype(zbar::zbar_symbol_get_data_length(symbol))));
    }
    return texts;
}

// Plays the server's part for the password sheet: records the password and returns the prepared
// answer, where nullopt means success. The answer and the password are taken by value and live in
// the coroutine's own frame; seen is a bare pointer and must outlive the task.
QCoro::Task<std::optional<ShownText>> securityAnswer(
    std::optional<ShownText> answer, QStringList *seen, QString password)
{
    seen->append(password);
    co_return answer;
}

} // namespace

// A slot ending in _data fills a table for the slot of the same name without the suffix, which Qt
// Test then runs once per row.
class tst_SecurityPane : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void codeKeepsSixDecimalDigits_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("code");
        QTest::newRow("space and dash") << u"123 - 456"_s << u"123456"_s;
        // Extra digits are cut from the end, so the first six typed are the ones kept.
        QTest::newRow("seven digits") << u"1234567"_s << u"123456"_s;
        QTest::newRow("letters") << u"a1b2c"_s << u"12"_s;
        // Decimal digits of other scripts count, and come out as their ASCII equivalents.
        QTest::newRow("Arabic-Indic digits") << u"\u0661\u0662\u0663"_s << u"123"_s;
        // The one-half sign and the Roman numeral twelve have numeric values but aren't decimal
        // digits, so they are dropped and not turned into a number.
        QTest::newRow("fractions and numerals dropped") << u"1\u00bd2\u216b3"_s << u"123"_s;
        // Each of these digits takes two UTF-16 code units, so a walk over single QChars would
        // miss them.
        QTest::newRow("mathematical digits (outside the BMP)") << u"\U0001D7CF\U0001D7D0"_s << u"12"_s;
    }
    void codeKeepsSixDecimalDigits()
    {
        QFETCH(QString, typed);
        QFETCH(QString, code);
        QCOMPARE(SecurityModel::normalizedCode(typed), code);
    }

    void keyGroupsOfFour_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << QString() << QString();
        // Ten characters make groups of 4, 4 and 2: the last may be short, and no space trails it.
        QTest::newRow("ten") << u"ABCDEFGHIJ"_s << u"ABCD EFGH IJ"_s;
        QTest::newRow("thirty-two") << u"JBFHX9CSUMMI2IFVJBFHX9CSUMMI2IFV"_s
                                    << u"JBSW Y3DP EHPK 3PXP JBSW Y3DP EHPK 3PXP"_s;
        // The accented e is two code units and one grapheme, and so is the emoji. Together with a
        // and b they fill the first group, leaving c alone; counting code units would split after
        // the emoji.
        QTest::newRow("graphemes, not code units") << u"e\u0301\U0001F600abc"_s << u"e\u0301\U0001F600ab c"_s;
    }
    void keyGroupsOfFour()
    {
        QFETCH(QString, key);
        QFETCH(QString, shown);
        QCOMPARE(SecurityModel::grouped(Outside(key)), shown);
    }

    void qrCodeReadsBackAsTheSetupURI_data()
    {
        QTest::addColumn<QString>("uri");
        QTest::newRow("setup URI")
            << u"otpauth://totp/Pelorin:ada@example.com?secret=JBFHX9CSUMMI2IFV&issuer=Pelorin"_s;
        QTest::newRow("non-ASCII label, bytes as UTF-8")
            << u"otpauth://totp/Pelorin:Zo\u00eb \u6771\u4eac?secret=JBFHX9CSUMMI2IFV&issuer=Pelorin"_s;
        // The 300 extra characters push the text into a larger symbol, so the size and margin
        // checks don't rest on one size only.
        QTest::newRow("long secret, a larger symbol")
            << (u"otpauth://totp/Pelorin:ada@example.com?issuer=Pelorin&secret="_s + QString(300, u'A'));
    }
    void qrCodeReadsBackAsTheSetupURI()
    {
        QFETCH(QString, uri);
        const std::optional<QImage> image = ConnQRCode::render(uri);
        QVERIFY(image);
        QCOMPARE(image->width(), image->height());
        QCOMPARE(image->width() % ConnQRCode::modulePixels, 0);
        const int modules = image->width() / ConnQRCode::modulePixels;
        // A QR symbol of version v is 17 + 4v modules wide. Without the quiet zone on both sides,
        // version 1 leaves 21, and (21 - 17) % 4 is 0.
        QCOMPARE((modules - 2 * ConnQRCode::quietModules - 17) % 4, 0); // a QR symbol size
        // The quiet zone is white all round.
        const int q = ConnQRCode::quietModules;
        // i runs along the full side, corners included, and j through the depth of the margin, so
        // each pass tests the top, bottom, left and right edges.
        for (int i = 0; i < modules; ++i) {
            for (int j = 0; j < q; ++j) {
                QVERIFY(!securityDark(*image, i, j) && !securityDark(*image, i, modules - 1 - j));
                QVERIFY(!securityDark(*image, j, i) && !securityDark(*image, modules - 1 - j, i));
            }
        }
        // Comparing whole lists also requires that exactly one symbol was found.
        QCOMPARE(securityDecoded(*image), QList<QByteArray> { uri.toUtf8() });
    }

    void qrCodeOfTextsThatDoNotFit()
    {
        // Each x is a single byte in UTF-8, so the character counts in this test are byte counts
        // as well.
        QVERIFY(!ConnQRCode::render(QString(4000, u'x')));
        QVERIFY(!ConnQRCode::render(QString()));
        // Level M in 8-bit mode holds at most 2,331 bytes: one more and there is no symbol.
        QVERIFY(ConnQRCode::render(QString(2331, u'x')));
        QVERIFY(!ConnQRCode::render(QString(2332, u'x')));
    }

    void passwordSheetSubmitsAsTypedAndShowsFailures()
    {
        QStringList seen;
        std::optional<ShownText> answer = ShownText::ours(u"That password is incorrect."_s);
        // The callback captures answer and seen by reference and reads answer at each submission,
        // so the test can change the outcome later. Both are declared before the sheet and outlive
        // it.
        ConnPasswordSheet sheet(ShownText::ours(u"T"_s),
            ShownText::ours(
                u"Enter your runner password. Your current backup codes stop working, and the new ones show once."_s),
            u"Turn Off"_s,
            [&](QString password) { return securityAnswer(answer, &seen, std::move(password)); });
        sheet.show();
        QVERIFY(!sheet.confirmButton()->isEnabled());
        // Return has to obey the same rule as the disabled button: an empty password is never
        // submitted.
        QTest::keyClick(sheet.passwordField(), Qt::Key_Return);
        QVERIFY(seen.isEmpty());

        // The spaces are part of the password. Trimming them would change what the user typed, so
        // the callback must receive them.
        QTest::keyClicks(sheet.passwordField(), u" pw "_s);
        QVERIFY(sheet.confirmButton()->isEnabled());
        QTest::keyClick(sheet.passwordField(), Qt::Key_Return);
        QTRY_VERIFY(!sheet.busy());
        QCOMPARE(seen, QStringList { u" pw "_s });
        QCOMPARE(sheet.errorText()->text(), u"That password is incorrect."_s);
        // The sheet grows for the failure: every line of it and of the explanation shows.
        QTRY_VERIFY(sheet.errorText()->isVisible());
        // A wrapped label needs heightForWidth of its current width to show all its lines; if it
        // is any shorter, text is cut off. Hidden and unwrapped labels are skipped.
        for (QLabel *label : sheet.findChildren<QLabel *>())
            if (label->isVisible() && label->wordWrap())
                QVERIFY2(label->height() >= label->heightForWidth(label->width()), qPrintable(label->text()));
        // After a failure the rejected password is gone, which disables the button again, but the
        // sheet stays open for another try.
        QVERIFY(sheet.passwordField()->text().isEmpty());
        QVERIFY(!sheet.confirmButton()->isEnabled());
        QVERIFY(sheet.isVisible());

        // An empty answer stands for success, so the next submission closes the sheet as accepted.
        answer.reset();
        QTest::keyClicks(sheet.passwordField(), u"right"_s);
        sheet.confirmButton()->click();
        QTRY_VERIFY(!sheet.isVisible());
        QCOMPARE(sheet.result(), int(QDialog::Accepted));
    }

    // Set up, verify (codes shown once), a wrong password for new codes, then off: the device
    // token goes and the banner never shows the password-sheet failures.
    void setupVerifyCodesAndTurnOff()
    {
        Test::SettingsFixture f;
        QCoro::waitFor(f.supervisor().start());
        QVERIFY(f.makeReady());
        // The value is the string "no" and not a boolean; the model must read it as not enabled.
        f.runner.route("GET", u"/api/security/mfa/status"_s, FakeResponse::json(R"({"enabled":"no"})"));
        // JSON allows a slash to be written as \/, so the parser has to turn the URL back into
        // plain slashes.
        f.runner.route("POST", u"/api/security/mfa/setup"_s,
            FakeResponse::json("{\"secret\":\"JBFHX9CSUMMI2IFV\",\"qrCodeUrl\":\"otpauth:\\/\\/totp\\/"
                               "x?secret=JBFHX9CSUMMI2IFV\"}"));
        f.runner.route("POST", u"/api/security/mfa/verify"_s, FakeResponse::json("{}"));
        // The same path is scripted twice: GET supplies the codes shown after verification, while
        // POST, which asks for new ones, is refused with 403.
        f.runner.route("GET", u"/api/security/mfa/backup-codes"_s,
            FakeResponse::json(R"({"codes":["c0de-a1","c0de-b2"]})"));
        f.runner.route(
            "POST", u"/api/security/mfa/backup-codes"_s, FakeResponse::json(R"({"error":"no"})", 403));
        f.runner.route("POST", u"/api/security/mfa/disable"_s, FakeResponse::json("{}"));
        // Created before the model, so it is in place for the whole flow that handles secrets.
        Test::SecretSinks sinks;
        SecurityModel model(*f.model);
        QCoro::waitFor(model.load());
        QVERIFY(!model.enabled());

        QCoro::waitFor(model.beginSetup());
        QVERIFY(model.setup());
        QCOMPARE(model.setup()->secret, u"JBFHX9CSUMMI2IFV"_s);
        // Five digits are too few: verify must return without a request, which the count of 0
        // confirms.
        model.setCode(u"12345"_s);
        QCoro::waitFor(model.verify());
        QCOMPARE(securityCount(f.runner, "POST", u"/api/security/mfa/verify"_s), 0);
        // The space is dropped, which leaves the six digits that verify needs.
        model.setCode(u"123 456"_s);
        QCoro::waitFor(model.verify());
        QVERIFY(model.enabled());
        QVERIFY(model.verifiedAt()); // the moment of verification when the runner names none
        // Once verified, the setup key and the typed code are cleared, and the backup codes take
        // their place as the thing to show.
        QVERIFY(!model.setup());
        QVERIFY(model.code().isEmpty());
        QVERIFY(model.reveal());
        QCOMPARE(model.reveal()->title, u"Two-factor is on. Save your backup codes"_s);
        QCOMPARE(model.reveal()->values, (QList<Outside> { Outside(u"c0de-a1"_s), Outside(u"c0de-b2"_s) }));
        QCOMPARE(model.reveal()->fileName, u"pelorin-backup-codes.txt"_s);
        // Emptied here so that the later check for no reveal proves the refused request showed
        // nothing, and isn't just looking at the old codes.
        model.clearReveal();

        // The refusal comes back as the return value for the sheet to show. The model's own error
        // stays empty, and the 403 must not sign the user out.
        const std::optional<ShownText> wrong = QCoro::waitFor(model.regenerateBackupCodes(u"bad-pw"_s));
        QCOMPARE(wrong, std::optional<QString>(u"That password is incorrect."_s));
        QVERIFY(!model.state().error());
        QVERIFY(!model.reveal());
        QVERIFY(f.model->auth().state().isSignedIn());

        // Here nullopt means that it worked: no failure text for the sheet.
        const std::optional<QString> off = QCoro::waitFor(model.turnOff(u"good-pw"_s));
        QCOMPARE(off, std::nullopt);
        QVERIFY(!model.enabled());
        QVERIFY(!f.model->auth().hasTrustedDevice());
        QCOMPARE(model.state().notice(), std::optional<QString>(u"Two-factor authentication is off."_s));
        // The setup key, the codes and the passwords were shown or sent, never logged, reported or stored.
        for (const QString &secret : { u"JBFHX9CSUMMI2IFV"_s, u"c0de-"_s, u"bad-pw"_s, u"good-pw"_s }) {
            // The prefix c0de- is common to both backup codes, so one search covers the two. Texts
            // that aren't set are passed as empty ones.
            const QStringList leaks = sinks.leaks(secret,
                { wrong.value_or(ShownText()).text(), model.state().notice().value_or(ShownText()).text(),
                    model.state().error().value_or(ShownText()).text() });
            QVERIFY2(leaks.isEmpty(), qPrintable(leaks.join(u'\n')));
        }
    }

    // A profile that can't be read is named over the status it read, keeps what was known of the
    // account's password, and goes with the next load that reads it.
    void failedProfileIsNamed_data()
    {
        QTest::addColumn<FakeResponse>("failure");
        QTest::addColumn<QString>("reason");
        // Taken from RunnerError itself, so the rows keep matching if its wording changes.
        const QString unreadable = RunnerError::unreadable().errorDescription();
        // With an error status, the runner's own error text is the reason shown.
        QTest::newRow("500") << FakeResponse::json(R"({"error":"Profile store down"})", 500)
                             << u"Profile store down"_s;
        QTest::newRow("not JSON") << FakeResponse::text("<html>", 200) << unreadable;
        // Valid JSON isn't enough: a profile must be an object, so a bare string counts as
        // unreadable.
        QTest::newRow("bare string") << FakeResponse::json(R"("walk")") << unreadable;
        // The field sits inside a list, and must not be dug out of it.
        QTest::newRow("a list") << FakeResponse::json(R"([{"hasPassword":false}])") << unreadable;
    }
    void failedProfileIsNamed()
    {
        QFETCH(FakeResponse, failure);
        QFETCH(QString, reason);
        Test::SettingsFixture f;
        QCoro::waitFor(f.supervisor().start());
        QVERIFY(f.makeReady());
        f.runner.route("GET", u"/api/security/mfa/status"_s, FakeResponse::json(R"({"enabled":true})"));
        // The first load has to succeed so that there is a known value, false, for the failed load
        // to keep.
        f.runner.route("GET", u"/api/auth/profile"_s, FakeResponse::json(R"({"hasPassword":false})"));
        SecurityModel model(*f.model);
        QCoro::waitFor(model.load());
        QCOMPARE(model.state().error(), std::nullopt);
        QCOMPARE(f.model->auth().accountHasPassword(), false);

        // Scripting the same route again replaces its answer, so only the second load meets the
        // failure.
        f.runner.route("GET", u"/api/auth/profile"_s, failure);
        QCoro::waitFor(model.load());
        QCOMPARE(model.state().error(), u"Couldn't load: sign-in method.\n"_s + reason);
        // The status was read in the same load, and the failed profile must not throw it away.
        QVERIFY(model.enabled());
        QCOMPARE(f.model->auth().accountHasPassword(), false);

        // The answer is now true, the opposite of the kept value, so the last check proves that
        // the profile was read afresh.
        f.runner.route("GET", u"/api/auth/profile"_s, FakeResponse::json(R"({"hasPassword":true})"));
        QCoro::waitFor(model.load());
        QCOMPARE(model.state().error(), std::nullopt);
        QCOMPARE(f.model->auth().accountHasPassword(), true);
    }

    void missingSetupKeyOrCodesAreClearFailures()
    {
        Test::SettingsFixture f;
        QCoro::waitFor(f.supervisor().start());
        QVERIFY(f.makeReady());
        // The reply has a secret but no QR code URL. The model rejects it as a whole and doesn't
        // start a set-up with half its data.
        f.runner.route("POST", u"/api/security/mfa/setup"_s, FakeResponse::json(R"({"secret":"K"})"));
        // An empty list is well-formed JSON, yet it must be reported as a failure and not shown as
        // an empty set of codes.
        f.runner.route("GET", u"/api/security/mfa/backup-codes"_s, FakeResponse::json(R"({"codes":[]})"));
        SecurityModel model(*f.model);
        QCoro::waitFor(model.beginSetup());
        QVERIFY(!model.setup());
        QCOMPARE(model.state().error(), std::optional<QString>(u"The runner didn't return a setup key."_s));
        QCoro::waitFor(model.generateBackupCodes(false));
        QCOMPARE(model.state().error(), std::optional<QString>(u"The runner returned no backup codes."_s));
        QVERIFY(!model.reveal());
    }

    // Mid set-up the key shows in fours beside a QR code; Verify waits for six digits.
    void paneDuringSetup()
    {
        Test::SettingsFixture f;
        QCoro::waitFor(f.supervisor().start());
        QVERIFY(f.makeReady());
        f.runner.route("GET", u"/api/security/mfa/status"_s, FakeResponse::json(R"({"enabled":false})"));
        f.runner.route("POST", u"/api/security/mfa/setup"_s,
            FakeResponse::json("{\"secret\":\"JBFHX9CSUMMI2IFV\",\"qrCodeUrl\":\"otpauth:x\"}"));
        SecurityPane pane(*f.model);
        pane.resize(800, 700);
        pane.show();
        // The test never calls load itself: the pane fetches the status on its own, and the button
        // appears once the answer is in.
        QTRY_VERIFY(pane.setUpButton()->isVisible());
        QVERIFY(!pane.setupSection()->isVisible());
        pane.setUpButton()->click();
        QTRY_VERIFY(pane.setupSection()->isVisible());
        QVERIFY(!pane.setUpButton()->isVisible());
        QCOMPARE(pane.keyLabel()->text(), u"JBSW Y3DP EHPK 3PXP"_s);
        QVERIFY(pane.qrCode()->hasImage());
        // The field cleans its text during typing, so the letter and the dash never stay: 12a-34
        // becomes 1234, two digits short of what Verify needs.
        QTest::keyClicks(pane.codeField(), u"12a-34"_s);
        QCOMPARE(pane.codeField()->text(), u"1234"_s);
        QVERIFY(!pane.verifyButton()->isEnabled());
        // Typing 567 after 1234 gives seven digits; the last is dropped, which leaves 123456.
        QTest::keyClicks(pane.codeField(), u"567"_s);
        QCOMPARE(pane.codeField()->text(), u"123456"_s);
        QVERIFY(pane.verifyButton()->isEnabled());
        Test::saveShotBothSchemes(pane, u"security-setup"_s);
        // Cancelling must also empty the key label, so the secret doesn't linger in a hidden
        // widget.
        pane.cancelSetupButton()->click();
        QVERIFY(!pane.setupSection()->isVisible());
        QVERIFY(pane.keyLabel()->text().isEmpty());
        // The whole visit sent a single set-up request; neither typing nor cancelling sent
        // another.
        QCOMPARE(securityCount(f.runner, "POST", u"/api/security/mfa/setup"_s), 1);
    }

    // A setup key of the runner's own shows its start in fours, where a megabyte went whole into
    // the label; Copy still gives the whole key.
    void longSetupKeyShowsItsStart()
    {
        Test::SettingsFixture f;
        QCoro::waitFor(f.supervisor().start());
        QVERIFY(f.makeReady());
        const QString key(1'000'000, u'K');
        f.runner.route("GET", u"/api/security/mfa/status"_s, FakeResponse::json(R"({"enabled":false})"));
        f.runner.route("POST", u"/api/security/mfa/setup"_s,
            FakeResponse::json("{\"secret\":\"" + key.toUtf8() + "\",\"qrCodeUrl\":\"otpauth:x\"}"));
        SecurityPane pane(*f.model);
        pane.resize(800, 700);
        pane.show();
        QTRY_VERIFY(pane.setUpButton()->isVisible());
        pane.setUpButton()->click();
        QTRY_VERIFY(pane.setupSection()->isVisible());
        const QString shown = pane.keyLabel()->text();
        QVERIFY2(shown.startsWith(u"KKKK KKKK"_s), qPrintable(shown.left(20)));
        // Grouping adds about one space per four characters, so a start of 400 would grow to 499.
        // Twice the row limit leaves room for that, but not for the whole key.
        QVERIFY2(shown.size() < 2 * OutsideText::rowLimit, qPrintable(QString::number(shown.size())));
        // Found by its tool tip; the pointer stays null if no button matches, and the check after
        // the loop catches that.
        QToolButton *copy = nullptr;
        for (QToolButton *button : pane.findChildren<QToolButton *>())
            if (button->toolTip() == u"Copy the setup key")
                copy = button;
        QVERIFY(copy);
        copy->click();
        // Copy must give the full key without the grouping spaces, however little of it the label
        // shows.
        QCOMPARE(QGuiApplication::clipboard()->text(), key);
    }
};

PELORIN_TEST(tst_SecurityPane)
#include "tst_SecurityPane.moc"
