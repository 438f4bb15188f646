#include "BetaTesting/BetaFindingAIModel.h"
#include "BetaTesting/BetaFindingCommentsModel.h"
#include "BetaTesting/BetaFindingInspector.h"
#include "BetaTesting/BetaFindingInspectorModel.h"
#include "BetaTesting/BetaFindingPanels.h"
#include "BetaTesting/BetaFindingsModel.h"
#include "BetaTesting/BetaIntegrationKeys.h"
#include "BetaTesting/BetaRequests.h"
#include "BetaTestingFixture.h"
#include "JsonFixture.h"
#include "PageWidths.h"
#include "TestRegistry.h"

#include "Shared/EditGuard.h"
#include "TestingKit/TestingToastText.h"
#include "Widgets/Badges.h"
#include "Widgets/Cards.h"
#include "Widgets/Labels.h"
#include "Widgets/LoadingOverlay.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;

namespace InspectorTest {

BetaFinding findingOf(const QByteArray &json)
{
    return Test::decoded<BetaFinding>(Test::json(json));
}

QStringList idsOf(const QList<BetaFinding> &findings)
{
    QStringList list;
    for (const BetaFinding &f : findings)
        list.append(f.id.key());
    return list;
}

QList<Outside> outsides(const QStringList &texts)
{
    QList<Outside> list;
    for (const QString &text : texts)
        list.append(Outside(text));
    return list;
}

QString outsidesJoined(const QList<Outside> &texts)
{
    QStringList wire;
    for (const Outside &text : texts)
        wire.append(text.wire());
    return wire.join(u'+');
}

// One finding "f/1" of webapp "w" in a findings model, and its inspector.
struct Inspecting : Test::BetaTestingFixture
{
    BetaFindingsModel findings { {}, {} };
    std::unique_ptr<BetaFindingInspectorModel> inspector;

    explicit Inspecting(const QByteArray &json = R"({"id":"f/1","projectId":"w","labels":["ui"]})")
    {
        makeReady();
        findings.setFindings({ findingOf(json), findingOf(R"({"id":"other"})") });
        inspector = std::make_unique<BetaFindingInspectorModel>(*model, findings, u"f/1"_s);
    }
    const BetaFinding &shown() const { return *findings.finding(u"f/1"_s); }
    // The body of the last request to `rawPath`.
    JSONValue sent(const QByteArray &rawPath) const
    {
        const QList<Test::FakeRequest> all = runner.requests();
        for (qsizetype i = all.size() - 1; i >= 0; --i) {
            if (all[i].rawPath == rawPath)
                return Test::json(all[i].body);
        }
        return {};
    }
};

inline const QString findingBase = u"/api/beta-testing/findings/f%2F1/"_s;
QString findingKey(const char *method, const char *tail)
{
    return QString::fromLatin1(method) + u' ' + findingBase + QString::fromLatin1(tail);
}

} // namespace InspectorTest

using namespace InspectorTest;

class tst_BetaFindingInspector : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void findingsModelKeepsRowsIndexAndOrder()
    {
        BetaFindingsModel model({ { u"Title"_s, 0, 0, 1,
                                    [](const BetaFinding &f, int role, const QDateTime &) {
                                        return role == Qt::DisplayRole ? QVariant(f.title.row()) : QVariant();
                                    } } },
            {});
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setFilter([](const BetaFinding &f) { return f.severity != u"info"; });
        model.setLess(
            [](const BetaFinding &a, const BetaFinding &b) { return a.severityRank() < b.severityRank(); });
        // A repeated id keeps its first finding as the one reached by id; both stay listed.
        model.setFindings({ findingOf(R"({"id":"a","severity":"low"})"),
            findingOf(R"({"id":"b","severity":"high"})"),
            findingOf(R"({"id":"a","severity":"critical","title":"second"})"), findingOf(R"({"id":"i"})") });
        QVERIFY(model.isConsistent());
        QCOMPARE(idsOf(model.shown()), (QStringList { u"a"_s, u"b"_s, u"a"_s }));
        QCOMPARE(model.finding(u"a"_s)->severity, u"low"_s);
        QCOMPARE(model.rowOf(u"a"_s), 2);
        QCOMPARE(model.rowOf(u"i"_s), -1);

        // Appended findings take their sorted place, after their equals; a known id is refused.
        QVERIFY(model.append(findingOf(R"({"id":"c","severity":"high"})")));
        QVERIFY(!model.append(findingOf(R"({"id":"b","severity":"critical"})")));
        QCOMPARE(idsOf(model.shown()), (QStringList { u"a"_s, u"b"_s, u"c"_s, u"a"_s }));

        // An edit moves its row, hides it, or shows it again; the id cannot change.
        const auto severity = [](const char *word) {
            return [word](BetaFinding &f) {
                f.severity = Outside(QString::fromLatin1(word));
                f.id = RowId::given(u"renamed"_s);
            };
        };
        QVERIFY(model.update(u"a"_s, severity("medium")));
        QCOMPARE(idsOf(model.shown()), (QStringList { u"a"_s, u"b"_s, u"c"_s, u"a"_s }));
        QCOMPARE(model.rowOf(u"a"_s), 3);
        QVERIFY(model.update(u"c"_s, severity("critical")));
        QCOMPARE(idsOf(model.shown()), (QStringList { u"a"_s, u"c"_s, u"b"_s, u"a"_s }));
        QVERIFY(model.update(u"c"_s, severity("info")));
        QCOMPARE(model.rowOf(u"c"_s), -1);
        QVERIFY(model.update(u"i"_s, severity("low")));
        QCOMPARE(idsOf(model.shown()), (QStringList { u"a"_s, u"b"_s, u"a"_s, u"i"_s }));
        QVERIFY(model.isConsistent());

        QVERIFY(!model.update(u"gone"_s, severity("low")));
        QCOMPARE(model.index(1, 0).data().toString(), u"Finding"_s);
        QSignalSpy sorts(&model, &BetaFindingsModel::sortRequested);
        model.sort(0, Qt::DescendingOrder);
        QCOMPARE(sorts.value(0), (QVariantList { 1, QVariant::fromValue(Qt::DescendingOrder) }));
    }

    void triageEditsAtOnceAndSendsItsBody()
    {
        Inspecting f(R"({"id":"f/1","confirmed":1,"assigneeId":"Bo","labels":["ui"]})");
        QSignalSpy changed(f.inspector.get(), &BetaFindingInspectorModel::findingChanged);
        QCoro::waitFor(f.inspector->confirm(1)); // confirming a confirmed finding clears the review
        QCOMPARE(f.shown().confirmed, 0);
        QCOMPARE(f.sent((findingBase + u"confirm"_s).toUtf8())["confirmed"], JSONValue(0));
        QCoro::waitFor(f.inspector->confirm(-1));
        QCOMPARE(f.shown().confirmed, -1);
        QVERIFY(changed.count() >= 2);

        f.runner.clearRequests();
        QCoro::waitFor(f.inspector->setStatus(u"open"_s)); // the status it has: nothing sent
        QCoro::waitFor(f.inspector->assign(u" Bo\t"_s)); // the same assignee: nothing sent
        QCOMPARE(f.runner.requestCount(), 0);
        QCoro::waitFor(f.inspector->assign(u"   "_s));
        QVERIFY(!f.shown().assigneeId);
        QVERIFY(f.sent((findingBase + u"assign"_s).toUtf8())["assigneeId"].isNull());

        QCoro::waitFor(f.inspector->setPR(u"github.com/pull/1"_s));
        QCOMPARE(f.inspector->error(), u"Enter a full pull request URL."_s);
        QVERIFY(!f.shown().prLink);
        QCoro::waitFor(f.inspector->setPR(u""_s));
        QVERIFY(f.sent((findingBase + u"pr-link"_s).toUtf8())["prLink"].isNull());
        QCoro::waitFor(f.inspector->setLabels({}));
        QCOMPARE(
            f.sent((findingBase + u"labels"_s).toUtf8())["labels"], JSONValue::array(QList<JSONValue> {}));
        QCOMPARE(f.inspector->error(), u"Enter a full pull request URL."_s); // successes keep it
    }

    void failedTriageRollsBackOnlyItsOwnField()
    {
        Inspecting f;
        // A failing upvote during a status change: the vote comes back, the status stays.
        f.held.insert(findingKey("POST", "upvote"));
        detach(f.inspector->upvote());
        QTRY_COMPARE(f.runner.heldCount(), 1);
        QCOMPARE(f.shown().upvotes, 1);
        QCoro::waitFor(f.inspector->setStatus(u"fixed"_s));
        f.runner.release(0, FakeResponse::json(R"({"error":"vote store down"})", 500));
        QTRY_COMPARE(f.shown().upvotes, 0);
        QCOMPARE(f.shown().workflowStatus, u"fixed"_s);
        QCOMPARE(f.inspector->error(), u"vote store down"_s);

        // A rollback after a reload leaves the reloaded value.
        f.held = { findingKey("PATCH", "status") };
        detach(f.inspector->setStatus(u"verified"_s));
        QTRY_COMPARE(f.runner.heldCount(), 2);
        f.findings.setFindings({ findingOf(R"({"id":"f/1","workflowStatus":"duplicate"})") });
        f.runner.release(1, FakeResponse::json(R"({"error":"no"})", 400));
        QTRY_COMPARE(f.inspector->error(), u"no"_s);
        QCOMPARE(f.shown().workflowStatus, u"duplicate"_s);

        // A rollback for a finding that is gone, from an inspector that is gone, writes nothing.
        f.held = { findingKey("PATCH", "labels") };
        detach(f.inspector->setLabels({ u"x"_s }));
        QTRY_COMPARE(f.runner.heldCount(), 3);
        f.inspector.reset();
        f.findings.setFindings({ findingOf(R"({"id":"other"})") });
        f.runner.release(2, FakeResponse::json(R"({"error":"no"})", 500));
        QTRY_VERIFY(f.findings.isConsistent());
        QCOMPARE(idsOf(f.findings.findings()), (QStringList { u"other"_s }));

        // An unreachable runner gives its own sentence.
        Inspecting down;
        down.runner.close();
        QCoro::waitFor(down.inspector->upvote());
        QCOMPARE(down.shown().upvotes, 0);
        QCOMPARE(down.inspector->error(),
            u"The runner isn't responding. It may be restarting; try again in a moment."_s);
    }

    void failedUpvoteTakesBackOnlyItsOwnVote_data()
    {
        QTest::addColumn<QList<int>>("failOrder"); // held upvotes, by start order
        QTest::addColumn<QByteArray>("reload"); // the finding a reload brings meanwhile, if any
        QTest::addColumn<bool>("removeOther"); // another finding leaves meanwhile
        QTest::addColumn<qint64>("upvotes");
        QTest::newRow("two fail in order") << QList<int> { 0, 1 } << QByteArray() << false << qint64(0);
        QTest::newRow("two fail newest first") << QList<int> { 1, 0 } << QByteArray() << false << qint64(0);
        QTest::newRow("another user's vote reloaded")
            << QList<int> { 0 } << QByteArray(R"({"id":"f/1","upvotes":1})") << false << qint64(1);
        QTest::newRow("reload with both votes counted")
            << QList<int> { 0, 1 } << QByteArray(R"({"id":"f/1","upvotes":2})") << false << qint64(2);
        QTest::newRow("another finding removed") << QList<int> { 0 } << QByteArray() << true << qint64(0);
    }
    void failedUpvoteTakesBackOnlyItsOwnVote()
    {
        QFETCH(QList<int>, failOrder);
        QFETCH(QByteArray, reload);
        QFETCH(bool, removeOther);
        QFETCH(qint64, upvotes);
        Inspecting f;
        f.held.insert(findingKey("POST", "upvote"));
        std::vector<QCoro::Task<>> votes;
        for (int i = 0; i < failOrder.size(); ++i) {
            votes.push_back(f.inspector->upvote());
            QTRY_COMPARE(f.runner.heldCount(), i + 1);
        }
        QCOMPARE(f.shown().upvotes, failOrder.size());
        if (!reload.isEmpty())
            f.findings.setFindings({ findingOf(reload) });
        if (removeOther)
            f.findings.remove(u"other"_s);
        for (int held : failOrder) {
            f.runner.release(held, FakeResponse::json(R"({"error":"vote store down"})", 500));
            QCoro::waitFor(std::move(votes[held]));
        }
        QCOMPARE(f.inspector->error(), u"vote store down"_s);
        QCOMPARE(f.shown().upvotes, upvotes);
        QVERIFY(f.findings.isConsistent());
        QCOMPARE(f.findings.contains(u"other"_s), !removeOther && reload.isEmpty());
    }

    // Two edits of one field on their way, answered in any order: a failure leaves what the runner
    // last confirmed of the field (with an edit still on its way on top), never a value it never held.
    void failedEditGoesBackToTheRunnersLastConfirmedValue_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QList<int>>("answered"); // the edits (0: first sent), in the order answered
        QTest::addColumn<QList<bool>>("succeeds"); // how each of those is answered
        QTest::addColumn<int>("shows"); // what the field ends on: 0 as before both, else edit n's value
        const struct
        {
            const char *name;
            QList<int> answered;
            QList<bool> succeeds;
            int shows;
        } answers[] = {
            { "both fail in the order sent", { 0, 1 }, { false, false }, 0 },
            { "both fail, newest first", { 1, 0 }, { false, false }, 0 },
            { "the first succeeds, the second fails", { 0, 1 }, { true, false }, 1 },
            { "the second fails, the first then succeeds", { 1, 0 }, { false, true }, 1 },
            { "the second succeeds first, the first fails", { 1, 0 }, { true, false }, 2 },
            { "the second succeeds first, the first succeeds", { 1, 0 }, { true, true }, 2 },
        };
        for (const auto &a : answers)
            QTest::addRow("status: %s", a.name) << u"status"_s << a.answered << a.succeeds << a.shows;
        for (const char *field : { "confirm", "assign", "pr-link", "labels" })
            QTest::addRow("%s: %s", field, answers[0].name)
                << QString::fromLatin1(field) << answers[0].answered << answers[0].succeeds
                << answers[0].shows;
    }
    void failedEditGoesBackToTheRunnersLastConfirmedValue()
    {
        QFETCH(QString, field);
        QFETCH(QList<int>, answered);
        QFETCH(QList<bool>, succeeds);
        QFETCH(int, shows);
        Inspecting f;
        BetaFindingInspectorModel &inspector = *f.inspector;
        // Edit n (1 or 2) of the field, and the field as text.
        const std::map<QString, std::function<QCoro::Task<>(int)>> edits {
            { u"status"_s, [&](int n) { return inspector.setStatus(n == 1 ? u"fixed"_s : u"wontfix"_s); } },
            { u"confirm"_s, [&](int n) { return inspector.confirm(n == 1 ? 1 : -1); } },
            { u"assign"_s, [&](int n) { return inspector.assign(n == 1 ? u"Ann"_s : u"Bo"_s); } },
            { u"pr-link"_s, [&](int n) { return inspector.setPR(u"https://example.com/pull/%1"_s.arg(n)); } },
            { u"labels"_s,
                [&](int n) {
                    return inspector.setLabels(
                        n == 1 ? QStringList { u"a"_s } : QStringList { u"a"_s, u"b"_s });
                } },
        };
        const auto value = [&f] {
            const BetaFinding &x = f.shown();
            return QStringList { x.workflowStatus.wire(), QString::number(x.confirmed),
                x.assigneeId.value_or(Outside(u"-"_s)).wire(), x.prLink.value_or(Outside(u"-"_s)).wire(),
                outsidesJoined(x.labels) };
        };
        f.held.insert(findingKey("PATCH", field.toLatin1().constData()));
        QList<QStringList> values { value() };
        std::vector<QCoro::Task<>> sent;
        for (int n = 1; n <= 2; ++n) {
            sent.push_back(edits.at(field)(n));
            QTRY_COMPARE(f.runner.heldCount(), n);
            values.append(value());
            QVERIFY(values.last() != values.at(n - 1)); // each edit shows at once
        }
        for (qsizetype i = 0; i < answered.size(); ++i) {
            f.runner.release(answered[i],
                succeeds[i] ? FakeResponse::json(R"({"ok":true})")
                            : FakeResponse::json(R"({"error":"no"})", 500));
            QCoro::waitFor(std::move(sent[answered[i]]));
        }
        QCOMPARE(value(), values.at(shows));
        QCOMPARE(f.findings.finding(u"other"_s)->workflowStatus, u"open"_s);
        QVERIFY(f.findings.isConsistent());
        QCOMPARE(f.inspector->error().has_value(), succeeds.contains(false));
    }

    void retrySendsTheFailedActionAgainToItsFinding()
    {
        Inspecting f;
        f.actions.insert(findingKey("PATCH", "status"), FakeResponse::json(R"({"error":"busy"})", 503));
        QCoro::waitFor(f.inspector->setStatus(u"fixed"_s));
        QCOMPARE(f.inspector->error(), u"busy"_s);
        QCOMPARE(f.shown().workflowStatus, u"open"_s);
        f.inspector->setFindingId(u"other"_s); // the user has moved on meanwhile
        f.actions.remove(findingKey("PATCH", "status"));
        f.inspector->retry();
        QVERIFY(!f.inspector->error());
        QTRY_COMPARE(f.count("PATCH", (findingBase + u"status"_s).toUtf8()), 2);
        QCOMPARE(f.sent((findingBase + u"status"_s).toUtf8())["status"], JSONValue(u"fixed"_s));
        QCOMPARE(f.shown().workflowStatus, u"fixed"_s);
        QCOMPARE(f.findings.finding(u"other"_s)->workflowStatus, u"open"_s);

        // A refused link has nothing to send again.
        f.runner.clearRequests();
        QCoro::waitFor(f.inspector->setPR(u"not a link"_s));
        QVERIFY(f.inspector->error());
        f.inspector->retry();
        QVERIFY(!f.inspector->error());
        QCOMPARE(f.runner.requestCount(), 0);
    }

    void draftsAndLabels()
    {
        Inspecting f(R"({"id":"f/1","assigneeId":"Bo","prLink":"not a link","labels":["ui","x","ui"]})");
        QCOMPARE(f.inspector->assigneeDraft(), u"Bo"_s);
        QCOMPARE(f.inspector->prDraft(), u"not a link"_s);

        f.inspector->setLabelDraft(u"  x\t"_s); // there already, once trimmed
        f.inspector->submitLabel();
        QCOMPARE(f.inspector->labelDraft(), QString());
        f.inspector->setLabelDraft(u"X, y"_s);
        f.inspector->submitLabel();
        QTRY_COMPARE(f.shown().labels, outsides(QStringList { u"ui"_s, u"x"_s, u"ui"_s, u"X, y"_s }));
        f.inspector->removeLabel(u"ui"_s);
        QTRY_COMPARE(f.shown().labels, outsides(QStringList { u"x"_s, u"X, y"_s }));

        f.inspector->setFullName([] { return u"Ada Lovelace"_s; });
        f.inspector->setAssigneeDraft(u"typed"_s);
        f.inspector->assignMe();
        QCOMPARE(f.inspector->assigneeDraft(), u"Ada Lovelace"_s);
        QTRY_COMPARE(f.shown().assigneeId, u"Ada Lovelace"_s);

        // Another finding: the drafts follow it, the error stays.
        f.inspector->setError(ShownText::ours(u"earlier"_s));
        f.inspector->setFindingId(u"other"_s);
        QCOMPARE(f.inspector->assigneeDraft(), QString());
        QCOMPARE(f.inspector->error(), u"earlier"_s);
    }

    // A finding whose page address, steps and console and network evidence hold a 300-character word:
    // the address ends in an ellipsis and the rest wraps, inside the inspector's width.
    void aLongAddressKeepsTheInspectorInsideItsWidth()
    {
        const QString word(300, u'w');
        const QString json = QStringLiteral(R"({"id":"f/1","url":"https:\/\/shop.example.com\/%1",
            "reproductionSteps":["%1"],"consoleErrors":["%1"],"networkErrors":[{"method":"%1","url":"\/%1","status":500}],
            "labels":["%1","short"],"pageContext":"%1","severity":"%1","category":"%1"})")
                                 .arg(word);
        Inspecting f(json.toUtf8());
        BetaFindingInspector view(*f.model, f.findings, u"f/1"_s, std::nullopt);
        view.resize(480, 640);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(view.pageLink()->isVisibleTo(&view));
        QVERIFY(view.pageLink()->toolTip().contains(word));
        const QString wide = Test::tooWide(&view, view.width());
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
    }

    void headerShowsTheFindingAndStartsItsActions()
    {
        Inspecting f(R"({"id":"f/1","confirmed":2,"workflowStatus":"triaged","labels":["a","b"]})");
        BetaFindingInspector view(*f.model, f.findings, u"f/1"_s, std::nullopt);
        view.resize(480, 640);
        view.show();
        Test::saveShot(view, u"finding-inspector"_s);
        QCOMPARE(view.reviewLabel()->text(), u"Unreviewed"_s);
        QCOMPARE(view.statusPicker()->currentIndex(), -1); // a word outside the six
        QVERIFY(view.pageLink()->isHidden());
        QVERIFY(view.prLinkButton()->isHidden());

        view.upvoteButton()->click();
        QCOMPARE(f.shown().upvotes, 1); // at once, in the owner's list
        QCOMPARE(view.upvoteButton()->text(), u"1"_s);
        Q_EMIT view.statusPicker()->activated(0);
        QTRY_COMPARE(f.shown().workflowStatus, u"open"_s);
        QCOMPARE(view.statusPicker()->currentIndex(), 0);

        QCOMPARE(view.labelRemoveButtons().size(), 2);
        // Each chip shows its label whole when it is short.
        QStringList chips;
        for (const QWidget *chip : view.findChildren<QWidget *>(u"labelChip"_s)) {
            const auto *text = chip->findChild<ElidedLabel *>();
            QVERIFY(text);
            QVERIFY2(text->width() >= text->fontMetrics().horizontalAdvance(text->text()),
                qPrintable(u"%1 px for “%2”"_s.arg(text->width()).arg(text->text())));
            chips.append(text->shownText());
        }
        QCOMPARE(chips, (QStringList { u"a"_s, u"b"_s }));
        view.labelRemoveButtons().first()->click();
        QTRY_COMPARE(f.shown().labels, outsides(QStringList { u"b"_s }));
        QTRY_COMPARE(view.labelRemoveButtons().size(), 1);

        // Another finding: fields follow it.
        f.findings.update(u"other"_s, [](BetaFinding &x) { x.assigneeId = Outside(u"Cy"_s); });
        view.setFinding(u"other"_s);
        QCOMPARE(view.assigneeField()->text(), u"Cy"_s);
        f.findings.setFindings({});
        QVERIFY(!view.isEnabled()); // gone: nothing to act on
    }

    // An assignee or a pull request link stored longer than its field holds shows its start
    // read-only: typing there leaves the stored text, and Enter sends nothing.
    void aStoredAssigneeOrLinkTooLongForItsFieldStaysWhole()
    {
        const QString huge(40'000, u'a');
        const QString link = u"https://example.com/"_s + huge;
        Inspecting f(R"({"id":"f/1","assigneeId":")" + huge.toLatin1() + R"(","prLink":")" + link.toLatin1()
            + R"("})");
        BetaFindingInspector view(*f.model, f.findings, u"f/1"_s, std::nullopt);
        view.show();
        for (QLineEdit *field : { view.assigneeField(), view.prField() }) {
            QVERIFY(field);
            QVERIFY2(field->isReadOnly(), qPrintable(field->objectName()));
            QVERIFY2(field->text().size() <= OutsideText::shownLimit + 1,
                qPrintable(QString::number(field->text().size())));
            QTest::keyClicks(field, u"x"_s);
            QTest::keyClick(field, Qt::Key_Return);
        }
        QCOMPARE(view.model().assigneeDraft(), huge);
        QCOMPARE(view.model().prDraft(), link);
        for (const Test::FakeRequest &request : f.runner.requests())
            QVERIFY2(request.method == "GET", request.rawPath.constData());
        QCOMPARE(f.shown().assigneeId, huge);
    }

    // A finding of another severity swaps the badge: the one it replaces leaves the screen at once,
    // even when the swap happens twice before the event loop runs.
    void severityBadgeSwapsLeaveNoStrayBadge()
    {
        Inspecting f(R"({"id":"f/1","severity":"critical"})");
        f.findings.setFindings({ findingOf(R"({"id":"f/1","severity":"critical"})"),
            findingOf(R"({"id":"f/2","severity":"high"})"), findingOf(R"({"id":"f/3","severity":"low"})") });
        BetaFindingInspector view(*f.model, f.findings, u"f/1"_s, std::nullopt);
        view.resize(480, 640);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setFinding(u"f/2"_s);
        view.setFinding(u"f/3"_s);
        QCoreApplication::processEvents();
        QStringList shown;
        for (Capsule *badge : view.findChildren<Capsule *>())
            if (badge->isVisible() && !badge->text().isEmpty())
                shown.append(badge->text() + u' ' + QString::number(badge->height()));
        const int height
            = std::unique_ptr<Capsule>(makeSeverityBadge(Outside(u"low"_s)))->sizeHint().height();
        QCOMPARE(shown, QStringList { u"Low "_s + QString::number(height) });
    }

    // The review buttons keep their natural width; a pane too narrow for them and the status
    // picker side by side puts the picker below them, and one too short scrolls.
    void reviewRowWrapsBeforeItCutsTheButtons()
    {
        Inspecting f(R"({"id":"f/1","confirmed":-1,"workflowStatus":"open"})");
        // In a pane that sets its own minimum size, as the report and the run page do.
        QWidget pane;
        pane.setMinimumSize(300, 100);
        auto *column = new QVBoxLayout(&pane);
        column->setContentsMargins(0, 0, 0, 0);
        auto *inspector = new BetaFindingInspector(*f.model, f.findings, u"f/1"_s, std::nullopt);
        column->addWidget(inspector);
        BetaFindingInspector &view = *inspector;
        pane.show();
        for (const auto &[width, below] : { std::pair(340, true), std::pair(700, false) }) {
            pane.resize(width, 600);
            QTRY_COMPARE(view.width(), width);
            QTRY_COMPARE(view.statusPicker()->mapTo(&view, QPoint(0, 0)).y()
                    > view.confirmButton()->mapTo(&view, QPoint(0, 0)).y()
                        + view.confirmButton()->height() / 2,
                below);
            for (QWidget *button : { static_cast<QWidget *>(view.confirmButton()),
                     static_cast<QWidget *>(view.falsePositiveButton()),
                     static_cast<QWidget *>(view.statusPicker()) })
                QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(QString::number(width)));
            QVERIFY(view.statusPicker()->geometry().right() < view.width());
        }
        // Shorter than the header and the tabs need: the inspector scrolls, no field is squeezed.
        pane.resize(700, 200);
        QTRY_COMPARE(view.height(), 200);
        for (QLineEdit *field : { view.assigneeField(), view.prField(), view.labelField() })
            QTRY_VERIFY2(field->height() >= field->sizeHint().height(), qPrintable(field->placeholderText()));
    }

    void fileMenuFollowsTheKeysAndTheFiling()
    {
        Inspecting f;
        const auto enabled = [&f] {
            QList<bool> list;
            for (const auto &item : f.inspector->fileMenu().items)
                list.append(item.enabled);
            return list;
        };
        // The inspector has the webapp's keys read into the cache; none are stored: only GitHub.
        QTRY_VERIFY(BetaKeysCache::of(*f.model).cached(u"w"_s));
        QCOMPARE(enabled(), (QList<bool> { true, false, false, false, false }));
        QVERIFY(f.inspector->fileMenu().hint);
        QSignalSpy menuChanged(f.inspector.get(), &BetaFindingInspectorModel::fileMenuChanged);
        BetaIntegrationKeys keys { u"lin"_s, u"team"_s, u"https://jira.test"_s, u"a@b.test"_s, u"tok"_s };
        BetaKeysCache::of(*f.model).store(u"w"_s, keys);
        QVERIFY(!menuChanged.isEmpty());
        QCOMPARE(enabled(), (QList<bool> { true, true, false, false, false })); // Jira lacks its project key
        keys.jiraProjectKey = u"PRJ"_s;
        keys.pagerdutyKey = u"pd"_s;
        keys.sentryDsn = u"https://key@sentry.test/1"_s;
        BetaKeysCache::of(*f.model).store(u"w"_s, keys);
        QCOMPARE(enabled(), (QList<bool> { true, true, true, true, true }));
        QVERIFY(!f.inspector->fileMenu().hint);

        // While a filing runs the menu is off, so nothing is filed twice.
        f.held.insert(findingKey("POST", "linear"));
        detach(f.inspector->file(f.inspector->fileMenu().items[1]));
        QTRY_COMPARE(f.runner.heldCount(), 1);
        QCOMPARE(f.inspector->busy(), u"linear"_s);
        QVERIFY(!f.inspector->fileMenu().enabled);
        QCoro::waitFor(f.inspector->file(f.inspector->fileMenu().items[2]));
        QCOMPARE(f.count("POST", (findingBase + u"jira"_s).toUtf8()), 0);
        QCOMPARE(Test::json(f.runner.heldRequest(0).body)["teamId"], JSONValue(u"team"_s));
        f.runner.release(0, FakeResponse::json(R"({"error":"Linear said no"})", 502));
        QTRY_VERIFY(!f.inspector->busy());
        QCOMPARE(f.inspector->error(), u"Linear said no"_s);

        // The DSN goes as the one query item.
        f.actions.insert(findingKey("GET", "sentry-correlate"),
            FakeResponse::json(
                R"({"matched":true,"occurrences":12,"sentryIssueUrl":"https:\/\/sentry.test\/i\/1"})"));
        QCoro::waitFor(f.inspector->file(f.inspector->fileMenu().items[4]));
        QCOMPARE(f.runner.lastRequest().queryValue(u"dsn"_s), u"https://key@sentry.test/1"_s);
        QCOMPARE(f.inspector->toast().text(), u"Matched a Sentry issue (12 events)"_s);
        QCOMPARE(f.opened.value(0), QUrl(u"https://sentry.test/i/1"_s));
    }

    void fileMenuReadsStoredKeysThroughTheCache()
    {
        Test::BetaTestingFixture f;
        f.makeReady();
        BetaIntegrationKeys stored;
        stored.pagerdutyKey = u"pd"_s;
        QVERIFY(
            QCoro::waitFor(stored.save(f.model->keychain(BetaIntegrationKeys::keychainService), u"w/1"_s)));
        BetaFindingsModel findings({}, {});
        findings.setFindings({ findingOf(R"({"id":"f","projectId":"w/1"})") });
        BetaFindingInspectorModel inspector(*f.model, findings, u"f"_s);
        QTRY_VERIFY(inspector.fileMenu().items.value(3).enabled);
        QCOMPARE(inspector.fileMenu().items.value(3).body["integrationKey"], JSONValue(u"pd"_s));
    }

    void filingReplies_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("error");
        QTest::addColumn<qint64>("issue"); // -1: none
        const QString none;
        const QString unreadable = u"The runner's reply couldn't be read."_s;
        QTest::newRow("github") << u"github"_s
                                << QByteArray("{\"issueNumber\":42,\"issueUrl\":\"https://gh.test/i/42\"}")
                                << 200 << u"Created issue #42"_s << u"https://gh.test/i/42"_s << none
                                << qint64(42);
        QTest::newRow("github link only")
            << u"github"_s << QByteArray("{\"issueUrl\":\"https://gh.test/i\"}") << 200
            << u"Created issue #0"_s << u"https://gh.test/i"_s << none << qint64(-1);
        QTest::newRow("github number only")
            << u"github"_s << QByteArray("{\"issueNumber\":7}") << 200 << none << none << none << qint64(7);
        // A number as text is the runner's number.
        QTest::newRow("github number as text") << u"github"_s << QByteArray("{\"issueNumber\":\"7\"}") << 200
                                               << none << none << none << qint64(7);
        QTest::newRow("github no repository")
            << u"github"_s << QByteArray("{\"error\":\"githubRepo missing\"}") << 400 << none << none
            << u"Set a GitHub repository and token in Edit Webapp → Integrations first."_s << qint64(-1);
        QTest::newRow("github other 400") << u"github"_s << QByteArray("{\"error\":\"Bad finding\"}") << 400
                                          << none << none << u"Bad finding"_s << qint64(-1);
        QTest::newRow("linear") << u"linear"_s
                                << QByteArray("{\"identifier\":\"ENG-1\",\"url\":\"https://lin.test/1\"}")
                                << 200 << u"Created \u2068ENG-1\u2069"_s << u"https://lin.test/1"_s << none
                                << qint64(-1);
        QTest::newRow("jira key") << u"jira"_s << QByteArray("{\"issueKey\":\"PRJ-9\"}") << 200
                                  << u"Created \u2068PRJ-9\u2069"_s << none << none << qint64(-1);
        QTest::newRow("bad url stops")
            << u"jira"_s << QByteArray("{\"url\":\"http://[bad\",\"issueUrl\":\"https://ok.test\"}") << 200
            << u"Created issue"_s << none << none << qint64(-1);
        QTest::newRow("pagerduty") << u"pagerduty"_s << QByteArray("{\"incidentUrl\":\"https://pd.test/x\"}")
                                   << 200 << u"PagerDuty incident triggered"_s << u"https://pd.test/x"_s
                                   << none << qint64(-1);
        QTest::newRow("sentry no link") << u"sentry"_s << QByteArray("{\"matched\":true}") << 200
                                        << u"No matching Sentry issue"_s << none << none << qint64(-1);
        QTest::newRow("sentry array")
            << u"sentry"_s << QByteArray("[1]") << 200 << none << none << unreadable << qint64(-1);
        QTest::newRow("sentry matched as text")
            << u"sentry"_s << QByteArray(R"({"matched":"yes","sentryIssueUrl":"https:\/\/s.test\/1"})") << 200
            << u"Matched a Sentry issue"_s << u"https://s.test/1"_s << none << qint64(-1);
    }

    void filingReplies()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(QString, toast);
        QFETCH(QString, opened);
        QFETCH(QString, error);
        QFETCH(qint64, issue);
        Inspecting f(R"({"id":"f/1","githubIssueNumber":3})");
        const QString path = kind == u"github" ? u"github-issue-rich"_s
            : kind == u"sentry"                ? u"sentry-correlate"_s
                                               : kind;
        f.actions.insert((kind == u"sentry" ? u"GET "_s : u"POST "_s) + findingBase + path,
            FakeResponse::json(reply, status));
        if (kind == u"github")
            QCoro::waitFor(f.inspector->fileGitHub());
        else if (kind == u"sentry")
            QCoro::waitFor(f.inspector->sentry(u"dsn"_s));
        else
            QCoro::waitFor(f.inspector->post(kind, JSONValue::object(QList<JSONValue::Member> {})));
        QCOMPARE(f.inspector->toast().text().value_or(ShownText()).text(), toast);
        QCOMPARE(f.opened.value(0).toString(), opened);
        QCOMPARE(f.inspector->error().value_or(ShownText()), error);
        if (kind == u"github" && status == 200 && error.isEmpty())
            QCOMPARE(f.shown().githubIssueNumber.value_or(-1), issue);
        else
            QCOMPARE(f.shown().githubIssueNumber, std::optional<qint64>(3));
        QVERIFY(!f.inspector->busy());
    }

    void aMegabyteAssigneeShowsItsBoundedStart()
    {
        Test::BetaTestingFixture app;
        BetaFinding finding = findingOf(R"({"id":"f","title":"T"})");
        finding.assigneeId = Outside(QString(1 << 20, u'a'));
        BetaFindingDetails view(*app.model, &finding);
        QWidget *meta = view.findChild<QWidget *>(u"meta"_s);
        QVERIFY(meta);
        QStringList texts;
        for (auto *label : meta->findChildren<QLabel *>())
            if (!label->text().isEmpty())
                texts.append(label->text());
        QCOMPARE(texts.size(), 1);
        QVERIFY2(texts[0].startsWith(u"aaa") && texts[0].size() <= OutsideText::rowLimit + 1,
            qPrintable(QString::number(texts[0].size())));
    }

    void detailsShowOnlyTheEvidenceThereIs()
    {
        Test::BetaTestingFixture app;
        const auto cards = [](QWidget &view) {
            QStringList names;
            for (auto *card : view.findChildren<SectionCard *>())
                names.append(card->objectName());
            return names;
        };
        const auto metaTexts = [](QWidget &view) {
            QStringList texts;
            for (auto *label : view.findChild<QWidget *>(u"meta"_s)->findChildren<QLabel *>())
                if (!label->text().isEmpty())
                    texts.append(label->text());
            return texts;
        };
        BetaFinding bare = findingOf(
            R"({"id":"b","title":"Only a title","recurrenceCount":1,"pageContext":"","aiReasoning":""})");
        BetaFindingDetails view(*app.model, &bare);
        QVERIFY(cards(view).isEmpty());
        QVERIFY(metaTexts(view).isEmpty());
        QCOMPARE(view.findChild<QLabel *>(u"description"_s)->text(), QString());

        QByteArray network;
        for (int i = 0; i < 45; ++i)
            network += (i ? "," : "") + QByteArray(R"({"status":499})");
        BetaFinding full = findingOf(R"({"id":"f","recurrenceCount":2,"assigneeId":"","githubIssueNumber":42,
            "screenshotPath":"","reproductionScript":"line 1\nline 2","consoleErrors":["a","b","c"],
            "axeViolations":[{"impact":"Serious"}],"reproductionSteps":["Open","Click"],"networkErrors":[)"
            + network + "]}");
        view.setFinding(&full);
        QCOMPARE(cards(view),
            (QStringList { u"steps"_s, u"screenshot"_s, u"accessibility"_s, u"console"_s, u"script"_s }));
        QCOMPARE(metaTexts(view), (QStringList { u"Seen 2×"_s, u"Issue #42"_s }));
        QCOMPARE(view.findChild<QWidget *>(u"meta"_s)->layout()->count(), 4); // the empty assignee too
        QCOMPARE(view.findChildren<QWidget *>(u"networkError"_s).size(), 30);
        QCOMPARE(view.findChildren<QLabel *>(u"consoleError"_s).size(), 3);
        view.findChild<QPushButton *>(u"copyScript"_s)->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), u"line 1\nline 2"_s);

        // A script of a megabyte on one line: the block holds its start, Copy the whole.
        BetaFinding script = findingOf(R"({"id":"s"})");
        script.reproductionScript = Outside(QString(1 << 20, u's'));
        view.setFinding(&script);
        auto *block = view.findChild<SectionCard *>(u"script"_s)
            ? view.findChild<SectionCard *>(u"script"_s)->findChild<QPlainTextEdit *>()
            : nullptr;
        QVERIFY(block);
        QVERIFY2(block->toPlainText().size() <= OutsideText::detailLimit + 1,
            qPrintable(QString::number(block->toPlainText().size())));
        view.findChild<QPushButton *>(u"copyScript"_s)->click();
        QCOMPARE(QGuiApplication::clipboard()->text().size(), 1 << 20);

        for (const auto &[impact, badge] :
            std::initializer_list<std::pair<QString, QString>> { { u"critical"_s, u"critical"_s },
                { u"serious"_s, u"high"_s }, { u"moderate"_s, u"medium"_s }, { u"Serious"_s, u"low"_s },
                { u"minor"_s, u"low"_s }, { QString(), u"low"_s } })
            QCOMPARE(BetaFindingDetails::impactSeverity(Outside(impact)), badge);
    }

    void mentions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("mentions");
        QTest::newRow("lone @") << u"@ hi"_s << QStringList {};
        QTest::newRow("comma stays") << u"ask @bo, now"_s << QStringList { u"bo,"_s };
        QTest::newRow("repeats stay") << u"@a @a"_s << QStringList { u"a"_s, u"a"_s };
        QTest::newRow("after a line break") << u"hi\n@b"_s << QStringList {};
        QTest::newRow("runs over a line break") << u"@a\nb c"_s << QStringList { u"a\nb"_s };
        QTest::newRow("one grapheme") << u"@\u0301"_s << QStringList {};
        QTest::newRow("two graphemes") << u"@e\u0301"_s << QStringList { u"e\u0301"_s };
    }

    void mentions()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, mentions);
        QCOMPARE(BetaFindingCommentsModel::mentions(text), mentions);
    }

    void commentsThread()
    {
        Test::BetaTestingFixture f;
        const QString path = u"/api/beta-testing/findings/f%2F1/comments"_s;
        f.actions.insert(u"GET "_s + path, FakeResponse::json(R"({"comments":[
            {"id":"late","createdAt":"2026-03-02T00:00:00Z"},{"id":"early","createdAt":"2026-03-01T00:00:00Z"},
            {"id":"u1"},{"id":"u2"}]})"));
        f.makeReady();
        f.defaults->set(Setting<std::optional<QString>> { "beta.commentName" }, std::optional(u"  Ada "_s));
        BetaFindingCommentsModel thread(*f.model, u"f/1"_s);
        QCoro::waitFor(thread.load());
        QStringList order;
        for (const BetaComment &c : thread.comments())
            order.append(c.id.key());
        QCOMPARE(order, (QStringList { u"u1"_s, u"u2"_s, u"early"_s, u"late"_s }));

        QVERIFY(!thread.canPost());
        thread.setDraft(u" \n "_s);
        QVERIFY(!thread.canPost());
        thread.setDraft(u"\n Ping @cy \n"_s);
        QVERIFY(thread.canPost());
        f.actions.insert(
            u"POST "_s + path, FakeResponse::json(R"({"comment":{"id":"new","body":"Ping @cy"}})"));
        QCoro::waitFor(thread.post());
        const JSONValue body = Test::json(f.runner.lastRequest().body);
        QCOMPARE(body["userName"], JSONValue(u"Ada"_s));
        QCOMPARE(body["body"], JSONValue(u"Ping @cy"_s));
        QCOMPARE(body["mentions"], JSONValue::strings({ u"cy"_s }));
        QCOMPARE(thread.comments().last().id.key(), u"new"_s); // at the end, whatever its date
        QCOMPARE(thread.draft(), QString());
        QCOMPARE(thread.userName(), u"  Ada "_s);

        // A reply without the comment shows the runner's thread again, no blank one.
        f.actions.insert(u"POST "_s + path, FakeResponse::json(R"({"ok":true})"));
        thread.setDraft(u"second"_s);
        f.runner.clearRequests();
        QCoro::waitFor(thread.post());
        QTRY_COMPARE(f.count("GET", path.toUtf8()), 1);
        QTRY_COMPARE(thread.comments().size(), 4);

        // A failed post keeps the draft; a failed delete keeps the comment; a success clears the error.
        f.actions.insert(u"POST "_s + path, FakeResponse::json(R"({"error":"full"})", 500));
        thread.setDraft(u"third"_s);
        QCoro::waitFor(thread.post());
        QCOMPARE(thread.error(), u"full"_s);
        QCOMPARE(thread.draft(), u"third"_s);
        f.actions.insert(u"DELETE "_s + path + u"/u1"_s, FakeResponse::json(R"({"error":"locked"})", 409));
        QCoro::waitFor(thread.remove(thread.comments().first()));
        QCOMPARE(thread.comments().size(), 4);
        QCOMPARE(thread.error(), u"locked"_s);

        // A delete already running is not sent again.
        f.held.insert(u"DELETE "_s + path + u"/u2"_s);
        const BetaComment second = thread.comments().at(1);
        detach(thread.remove(second));
        QTRY_COMPARE(f.runner.heldCount(), 1);
        QCoro::waitFor(thread.remove(second));
        f.runner.release(0, FakeResponse::json("{}"));
        QTRY_COMPARE(thread.comments().size(), 3);
        QCOMPARE(f.count("DELETE", (path + u"/u2"_s).toUtf8()), 1);

        // What is typed while a post is out, here or on another finding, outlives its reply.
        f.actions.insert(u"POST "_s + path, FakeResponse::json(R"({"comment":{"id":"sent","body":"sent"}})"));
        f.held.insert(u"POST "_s + path);
        thread.setDraft(u"sent"_s);
        detach(thread.post());
        QTRY_COMPARE(f.runner.heldCount(), 2);
        thread.setFindingId(u"f/2"_s);
        thread.setDraft(u"for f/2"_s);
        f.runner.release(1, FakeResponse::json(R"({"comment":{"id":"sent","body":"sent"}})"));
        QTRY_VERIFY(!thread.posting());
        QCOMPARE(thread.draft(), u"for f/2"_s);
        QVERIFY(!thread.error());

        // The name is kept for the next thread.
        thread.setUserName(u"Bo"_s);
        BetaFindingCommentsModel next(*f.model, u"f/2"_s);
        QCOMPARE(next.userName(), u"Bo"_s);
    }

    // A display name stored longer than the name field holds shows its start read-only: typing
    // there leaves the stored name, and a post sends it whole.
    void aStoredNameTooLongForItsFieldIsPostedWhole()
    {
        Test::BetaTestingFixture f;
        const QString path = u"/api/beta-testing/findings/f%2F1/comments"_s;
        f.actions.insert(u"GET "_s + path, FakeResponse::json(R"({"comments":[]})"));
        f.actions.insert(u"POST "_s + path, FakeResponse::json(R"({"comment":{"id":"new","body":"hi"}})"));
        f.makeReady();
        const QString name(40'000, u'a');
        f.defaults->set(Setting<std::optional<QString>> { "beta.commentName" }, std::optional(name));
        BetaFindingComments comments(*f.model, u"f/1"_s);
        comments.show();
        QLineEdit *field = comments.nameField();
        QVERIFY(field);
        QVERIFY(field->isReadOnly());
        QVERIFY2(field->text().size() <= OutsideText::shownLimit + 1,
            qPrintable(QString::number(field->text().size())));
        QTest::keyClicks(field, u"x"_s);
        QCOMPARE(comments.model().userName(), name);
        comments.draftField()->setPlainText(u"hi"_s);
        QVERIFY(comments.postButton()->isEnabled());
        QCoro::waitFor(comments.model().post());
        QCOMPARE(Test::json(f.runner.lastRequest().body)["userName"], JSONValue(name));
    }

    // A comment whose author and words are a 300-character word, under a stored name of one: the
    // thread and the composer stay inside the inspector's width.
    void longCommentsKeepTheCommentsTabInsideItsWidth()
    {
        const QString word(300, u'w');
        Test::BetaTestingFixture f;
        f.actions.insert(u"GET /api/beta-testing/findings/f%2F1/comments"_s,
            FakeResponse::json(QStringLiteral(R"({"comments":[{"id":"c1","userName":"%1","body":"%1"}]})")
                                   .arg(word)
                                   .toUtf8()));
        f.makeReady();
        f.defaults->set(Setting<std::optional<QString>> { "beta.commentName" }, std::optional(word));
        BetaFindingComments comments(*f.model, u"f/1"_s);
        comments.resize(480, 619);
        comments.show();
        QTRY_COMPARE(comments.model().comments().size(), 1);
        QCOMPARE(comments.nameField()->text(), word); // short enough to edit
        const QString wide = Test::tooWide(&comments, comments.width());
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
    }

    void aiErrorText_data()
    {
        QTest::addColumn<int>("kind"); // 0 server, 1 unreachable, 2 unauthorised
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        const QString none = u"No AI provider is available. Add one in Settings → AI Models."_s;
        QTest::newRow("503") << 0 << 503 << u"busy"_s << none;
        QTest::newRow("not configured") << 0 << 400 << u"AI not configured"_s << none;
        QTest::newRow("providers failed") << 0 << 500 << u"all providers failed"_s << none;
        QTest::newRow("other") << 0 << 500 << u"Not Configured"_s << u"Not Configured"_s;
        QTest::newRow("unreachable")
            << 1 << 0 << QString()
            << u"The runner isn't responding. It may be restarting; try again in a moment."_s;
        QTest::newRow("unauthorised")
            << 2 << 401 << QString() << u"Your runner session has expired. Sign in again."_s;
    }

    void aiErrorText()
    {
        QFETCH(int, kind);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(QString, text);
        const RunnerError error = kind == 0 ? RunnerError::server(status, message)
            : kind == 1                     ? RunnerError::unreachable(u"refused"_s)
                                            : RunnerError::unauthorized();
        QCOMPARE(BetaRequests::aiError(error), text);
    }

    void aiAnalysisAndFix()
    {
        Test::BetaTestingFixture f;
        f.makeReady();
        f.actions.insert(u"POST /api/beta-testing/ai/root-cause/f%2F1"_s,
            FakeResponse::json(R"({"explanation":"x","files":[{"path":"a.ts","line":42},{"path":"b.ts"}]})"));
        f.actions.insert(u"POST /api/beta-testing/ai/fix-suggest/f%2F1"_s,
            FakeResponse::json(R"({"explanation":"y","patch":"","confidence":85})"));
        BetaFindingAI view(*f.model, nullptr);
        view.model().setFinding(findingOf(R"({"id":"f/1"})"));
        QCOMPARE(view.analyzeButton()->text(), u"Analyze"_s);
        QCOMPARE(view.rootContent()->findChild<QLabel *>()->text(),
            u"Maps the finding to the files most likely responsible."_s);
        view.analyzeButton()->click();
        QTRY_COMPARE(view.analyzeButton()->text(), u"Re-analyze"_s);
        QStringList files;
        for (auto *label : view.rootContent()->findChildren<QLabel *>(u"file"_s))
            files.append(label->text());
        QCOMPARE(files, (QStringList { u"\u2068a.ts\u2069:42"_s, u"b.ts"_s }));
        QCoro::waitFor(view.model().suggestFix());
        QCOMPARE(Test::json(f.runner.lastRequest().body)["rootCause"]["explanation"], JSONValue(u"x"_s));
        QVERIFY(!view.fixContent()->findChild<QPushButton *>(u"copyPatch"_s)); // an empty patch
        QCOMPARE(view.fixContent()->findChild<QLabel *>(u"confidence"_s)->text(), u"Confidence 85%"_s);
        for (const auto &[json, text] : std::initializer_list<std::pair<QByteArray, QString>> {
                 { R"({"confidence":0.85})", u"Confidence 85%"_s },
                 { R"({"confidence":1})", u"Confidence 100%"_s },
                 { R"({"confidence":85})", u"Confidence 85%"_s }, { R"({})", QString() } })
            QCOMPARE(
                BetaFindingAIModel::confidenceText(Test::decoded<BetaFix>(json)).value_or(ShownText()), text);

        // A megabyte patch, on one line or on 100,000 short ones: the block holds its start, laid out
        // at once, and Copy takes the whole patch.
        const QString shortLines = QString(u"+ changed\n"_s).repeated(100'000);
        for (const QString &patch : { QString(1 << 20, u'p'), shortLines }) {
            f.actions.insert(u"POST /api/beta-testing/ai/fix-suggest/f%2F1"_s,
                FakeResponse::json(*JSONValue::object({ { u"patch"_s, patch } }).serialize()));
            QCoro::waitFor(view.model().suggestFix());
            auto *block = view.fixContent()->findChild<QPlainTextEdit *>(u"patch"_s);
            auto *copy = view.fixContent()->findChild<QPushButton *>(u"copyPatch"_s);
            QVERIFY(block && copy);
            const QString held = block->toPlainText();
            QVERIFY2(
                held.size() <= OutsideText::detailLimit + 1 && held.count(u'\n') < OutsideText::detailLines,
                qPrintable(QString::number(held.size())));
            QVERIFY(held.endsWith(u'…') && patch.startsWith(held.chopped(1)));
            copy->click();
            QCOMPARE(QGuiApplication::clipboard()->text().size(), patch.size());
        }

        // A failure keeps what is shown.
        f.actions.insert(u"POST /api/beta-testing/ai/root-cause/f%2F1"_s, FakeResponse::json("{}", 503));
        QCoro::waitFor(view.model().analyzeRoot());
        QCOMPARE(
            view.model().rootCause() ? view.model().rootCause()->explanation : std::nullopt, Outside(u"x"_s));
        QCOMPARE(view.model().error(), u"No AI provider is available. Add one in Settings → AI Models."_s);
        QVERIFY(!view.model().busy());
        // So does an analysis that isn't an object: it would show as none.
        f.actions.insert(u"POST /api/beta-testing/ai/root-cause/f%2F1"_s, FakeResponse::json(R"(["x"])"));
        QCoro::waitFor(view.model().analyzeRoot());
        QCOMPARE(
            view.model().rootCause() ? view.model().rootCause()->explanation : std::nullopt, Outside(u"x"_s));
        QCOMPARE(view.model().error(), u"The runner's reply couldn't be read."_s);
    }

    // The AI's analysis, its files, fix and chat reply holding a 300-character word keep the AI tab
    // inside the inspector's width.
    void aLongAIReplyKeepsTheAITabInsideItsWidth()
    {
        const QString word(300, u'w');
        const auto planted = [&word](const char *json) {
            return FakeResponse::json(QString::fromUtf8(json).arg(word).toUtf8());
        };
        Test::BetaTestingFixture f;
        f.makeReady();
        f.actions.insert(u"POST /api/beta-testing/ai/root-cause/f%2F1"_s,
            planted(R"({"explanation":"%1","files":[{"path":"%1","line":42,"reason":"%1"},{"path":"%1"}]})"));
        f.actions.insert(u"POST /api/beta-testing/ai/fix-suggest/f%2F1"_s,
            planted(R"({"explanation":"%1","patch":"%1","confidence":85})"));
        f.actions.insert(
            u"GET /api/beta-testing/ai/chat/f%2F1"_s, FakeResponse::json(R"({"sessionId":"s"})"));
        f.actions.insert(u"POST /api/beta-testing/ai/chat/f%2F1"_s, planted(R"({"reply":"%1"})"));
        BetaFindingAI view(*f.model, nullptr);
        view.model().setFinding(findingOf(R"({"id":"f/1"})"));
        view.resize(480, 640);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCoro::waitFor(view.model().analyzeRoot());
        QCoro::waitFor(view.model().suggestFix());
        view.model().setChatDraft(word);
        QCoro::waitFor(view.model().send());
        QCOMPARE(view.model().messages().size(), 2);
        QVERIFY(view.widget());
        const QString wide = Test::tooWide(view.widget(), view.viewport()->width());
        QVERIFY2(wide.isEmpty(), qPrintable(wide));
    }

    void aiChat()
    {
        Test::BetaTestingFixture f;
        f.makeReady();
        const QString chat = u"/api/beta-testing/ai/chat/f%2F1"_s;
        f.actions.insert(u"GET "_s + chat, FakeResponse::json(R"({"id":"no session here"})"));
        BetaFindingAIModel ai(*f.model, findingOf(R"({"id":"f/1"})"));
        ai.setChatDraft(u" \t "_s);
        QVERIFY(!ai.canSend());
        ai.setChatDraft(u"  why?\t"_s);
        QCoro::waitFor(ai.send());
        QCOMPARE(ai.error(), u"Couldn't start a chat session."_s);
        QVERIFY(ai.messages().isEmpty());
        QCOMPARE(ai.chatDraft(), u"why?"_s);
        QVERIFY(f.auth().state().isSignedIn());

        // A failed message forgets the session: the next send opens a new one.
        f.actions.insert(u"GET "_s + chat, FakeResponse::json(R"({"sessionId":"s/1"})"));
        f.actions.insert(u"POST "_s + chat, FakeResponse::json(R"({"error":"down"})", 500));
        QCoro::waitFor(ai.send());
        QCOMPARE(ai.error(), u"down"_s);
        QVERIFY(!ai.sessionId());
        // An answer without its text fails the same way: never an empty message.
        f.actions.insert(u"POST "_s + chat, FakeResponse::json(R"({"answer":"Because."})"));
        QCoro::waitFor(ai.send());
        QCOMPARE(ai.error(), u"The runner's reply couldn't be read."_s);
        QVERIFY(ai.messages().isEmpty());
        QCOMPARE(ai.chatDraft(), u"why?"_s);
        // Retry sends the message that was put back into the draft.
        f.actions.insert(u"POST "_s + chat, FakeResponse::json(R"({"reply":"Because."})"));
        f.runner.clearRequests();
        QCOMPARE(ai.chatDraft(), u"why?"_s);
        ai.retry();
        QVERIFY(!ai.error());
        QTRY_VERIFY(!ai.busy());
        QCOMPARE(f.count("GET", chat.toUtf8()), 1);
        QCOMPARE(Test::json(f.runner.lastRequest().body)["sessionId"], JSONValue(u"s/1"_s));
        QCOMPARE(ai.messages(),
            (QList<BetaFindingAIModel::Message> {
                { u"user"_s, Outside(u"why?"_s) }, { u"assistant"_s, Outside(u"Because."_s) } }));

        // Clear while a send runs: the list empties, the reply becomes the only message.
        f.held.insert(u"POST "_s + chat);
        ai.setChatDraft(u"and?"_s);
        detach(ai.send());
        QTRY_COMPARE(f.runner.heldCount(), 1);
        QCoro::waitFor(ai.clearChat());
        QCOMPARE(f.count("DELETE", "/api/beta-testing/ai/chat/s%2F1"), 1);
        QVERIFY(ai.messages().isEmpty());
        f.runner.release(0, FakeResponse::json(R"({"reply":"Then this."})"));
        QTRY_VERIFY(!ai.busy());
        QCOMPARE(ai.messages(),
            (QList<BetaFindingAIModel::Message> { { u"assistant"_s, Outside(u"Then this."_s) } }));

        // A reply for the finding shown before is dropped; busy still clears.
        f.held = { u"POST /api/beta-testing/ai/root-cause/f%2F1"_s };
        detach(ai.analyzeRoot());
        QTRY_COMPARE(f.runner.heldCount(), 2);
        ai.setFinding(findingOf(R"({"id":"f/2"})"));
        QVERIFY(ai.messages().isEmpty());
        f.runner.release(1, FakeResponse::json(R"({"explanation":"old"})"));
        QTRY_VERIFY(!ai.busy());
        QVERIFY(!ai.rootCause());
    }

    // What is typed in the inspector waits for Return, and the guard holds it till then: an
    // assignee, a link, a label, and a comment in the thread, which another tab keeps, hidden,
    // for the tab's return.
    void typedDraftsAreHeldUntilSent()
    {
        Inspecting f(R"({"id":"f/1","projectId":"w","assigneeId":"Bo"})");
        f.actions.insert(
            u"GET /api/beta-testing/findings/f%2F1/comments"_s, FakeResponse::json(R"({"comments":[]})"));
        EditGuard guard;
        QWidget window;
        guard.attach(&window);
        auto *column = new QVBoxLayout(&window);
        auto *view = new BetaFindingInspector(*f.model, f.findings, u"f/1"_s, std::nullopt);
        column->addWidget(view);
        window.resize(700, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto held = [&] { return guard.edited(EditGuard::Scope::within(&window)).size(); };
        QCOMPARE(held(), 0);

        for (QLineEdit *field : { view->assigneeField(), view->prField(), view->labelField() }) {
            field->setFocus();
            QTest::keyClicks(field, u"x"_s);
            QVERIFY2(held() == 1, qPrintable(field->objectName()));
            QTest::keyClick(field, Qt::Key_Backspace); // as it was: nothing to lose
            QVERIFY2(held() == 0, qPrintable(field->objectName()));
        }
        view->assigneeField()->setFocus();
        QTest::keyClicks(view->assigneeField(), u"b"_s);
        QCOMPARE(held(), 1);
        QTest::keyClick(view->assigneeField(), Qt::Key_Return);
        QTRY_COMPARE(f.shown().assigneeId, u"Bob"_s);
        QTRY_COMPARE(held(), 0);

        view->model().setTab(BetaFindingInspectorModel::Tab::Comments);
        auto *comments = qobject_cast<BetaFindingComments *>(view->tabContent());
        QVERIFY(comments);
        QPointer<QWidget> thread = comments;
        QTRY_VERIFY(comments->draftField()->isVisible());
        comments->draftField()->setFocus();
        QTest::keyClicks(comments->draftField(), u"Seen it too"_s);
        QVERIFY(held() >= 1);
        view->model().setTab(BetaFindingInspectorModel::Tab::Details);
        QTRY_VERIFY(view->tabContent() != thread);
        QVERIFY(thread); // kept, hidden
        QVERIFY(!guard.edited(EditGuard::Scope::within(thread)).isEmpty());
        view->model().setTab(BetaFindingInspectorModel::Tab::Comments);
        QCOMPARE(view->tabContent(), thread.data());
        QCOMPARE(comments->draftField()->toPlainText(), u"Seen it too"_s);
    }

    void commentsAndAITabsFollowTheirModels()
    {
        Test::BetaTestingFixture f;
        // A thread without its list of comments is a failure, never "No comments".
        f.actions.insert(
            u"GET /api/beta-testing/findings/f%2F1/comments"_s, FakeResponse::json(R"({"oops":1})"));
        f.makeReady();
        BetaFindingComments comments(*f.model, u"f/1"_s);
        comments.show();
        QTRY_VERIFY(comments.model().state().isFailed());
        QCOMPARE(comments.findChild<LoadingOverlay *>()->showing(), LoadingOverlay::Showing::Failure);
        f.actions.insert(
            u"GET /api/beta-testing/findings/f%2F1/comments"_s, FakeResponse::json(R"({"comments":[]})"));
        comments.model().refresh();
        QTRY_COMPARE(comments.model().state(), LoadState::loaded());
        QCOMPARE(comments.findChild<LoadingOverlay *>()->showing(), LoadingOverlay::Showing::Empty);
        QVERIFY(!comments.postButton()->isEnabled());
        comments.draftField()->setPlainText(u"Looks real"_s);
        QVERIFY(comments.postButton()->isEnabled());
        comments.nameField()->setText(u" "_s);
        Q_EMIT comments.nameField()->textEdited(u" "_s);
        QVERIFY(!comments.postButton()->isEnabled());

        f.held.insert(u"POST /api/beta-testing/ai/root-cause/f%2F1"_s);
        BetaFinding shown = findingOf(R"({"id":"f/1","projectId":"w"})");
        BetaFindingAI ai(*f.model, &shown);
        QCOMPARE(ai.rootContent()->findChild<QLabel *>()->text(),
            u"Maps the finding to the files most likely responsible (uses the webapp's GitHub repository when set)."_s);
        ai.analyzeButton()->click();
        QTRY_COMPARE(ai.analyzeButton()->text(), u"Working…"_s);
        QVERIFY(!ai.suggestButton()->isEnabled());
        QVERIFY(ai.clearButton()->isHidden());
        QVERIFY(!ai.sendButton()->isEnabled());
        ai.chatField()->setText(u"why"_s);
        Q_EMIT ai.chatField()->textEdited(u"why"_s);
        QVERIFY(ai.sendButton()->isEnabled()); // a root-cause request does not hold the chat
        QTRY_COMPARE(f.runner.heldCount(), 1);
        f.runner.release(0, FakeResponse::json(R"({"explanation":"e"})"));
        QTRY_COMPARE(ai.analyzeButton()->text(), u"Re-analyze"_s);
        QVERIFY(ai.suggestButton()->isEnabled());
    }

    // The owner reading its findings again (its Refresh, Ctrl+R or Retry) reads the open thread again,
    // so a failed thread goes with it; a removal from the list is no reload.
    void commentsTabReloadsWithItsOwner()
    {
        Inspecting f;
        const QString route = u"GET "_s + findingBase + u"comments"_s;
        f.actions.insert(route, FakeResponse::json(R"({"error":"down"})", 500));
        f.defaults->set(Setting<QString> { "beta.findingTab" }, u"Comments"_s);
        BetaFindingInspector view(*f.model, f.findings, u"f/1"_s, std::nullopt);
        auto *comments = qobject_cast<BetaFindingComments *>(view.tabContent());
        QVERIFY(comments);
        QTRY_VERIFY(comments->model().state().isFailed());
        const auto asked = [&] {
            return std::ranges::count_if(f.runner.requests(), [&](const Test::FakeRequest &r) {
                return QString::fromLatin1(r.method + ' ' + r.rawPath) == route;
            });
        };
        f.findings.remove(u"other"_s);
        QCOMPARE(asked(), 1);

        f.actions.insert(route, FakeResponse::json(R"({"comments":[{"id":"c","body":"seen"}]})"));
        f.findings.setFindings({ findingOf(R"({"id":"f/1","projectId":"w"})") });
        QTRY_COMPARE(comments->model().state(), LoadState::loaded());
        QCOMPARE(asked(), 2);
        QCOMPARE(comments->model().comments().size(), 1);
        QVERIFY(comments->findChild<LoadingOverlay *>()->showing() != LoadingOverlay::Showing::Failure);
    }

    void tabIsStored()
    {
        Test::BetaTestingFixture app;
        app.defaults->set(Setting<QString> { "beta.findingTab" }, u"Bogus"_s);
        BetaFindingsModel findings({}, {});
        BetaFindingInspectorModel first(*app.model, findings, u"x"_s);
        QCOMPARE(first.tab(), BetaFindingInspectorModel::Tab::Details);
        first.setTab(BetaFindingInspectorModel::Tab::Comments);
        QCOMPARE(app.defaults->get(Setting<QString> { "beta.findingTab" }), u"Comments"_s);
        BetaFindingInspectorModel second(*app.model, findings, u"x"_s);
        QCOMPARE(second.tab(), BetaFindingInspectorModel::Tab::Comments);
    }
};

PELORIN_TEST(tst_BetaFindingInspector)
#include "tst_BetaFindingInspector.moc"
