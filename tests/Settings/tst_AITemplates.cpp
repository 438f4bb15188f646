/*
 * Tests the template list from its model up to the tab's rows, menu and editor, against a fake
 * runner that answers by route and records what it was sent. The fixture registers replies under
 * /api plus a base path, and the tab is built with the same path, so a request sent elsewhere
 * would miss them. Routes must be in place before the tab is shown, because that is when it loads
 * its list. Tests then act on the tab, wait for the pane or notice to change and read the recorded
 * requests.
 */
#include "Panes/PaneState.h"
#include "Panes/RunnerPane.h"
#include "Settings/AI/AITemplateEditor.h"
#include "Settings/AI/AITemplatesModel.h"
#include "Settings/AI/AITemplatesTab.h"
#include "SettingsFixture.h"
#include "Shared/OutsideText.h"
#include "TestMetaTypes.h"
#include "TestRegistry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;

namespace {

// The first template has three prompt lines and stores two Hebrew variables its prompt never uses,
// so the rows can be seen to show the stored list. The second has no variables.
const QByteArray aiTemplatesList = R"([
    {"id":"t1","name":"Résumé helper","description":"for letters","content":"Write about {{topic}}\nline 2\nline 3","variables":["topic","\u05d0","\u05d1"],"version":4},
    {"id":"t/2","name":"Other","content":"plain","version":2}])";

struct AITemplatesFixture
{
    Test::SettingsFixture f;
    QString base;

    // Starts the runner first and then sets the default replies. A test may replace a route later,
    // as the create and update steps do.
    explicit AITemplatesFixture(const QString &basePath, const QByteArray &list = aiTemplatesList)
        : base(basePath)
    {
        QCoro::waitFor(f.supervisor().start());
        // QVERIFY would only return from this constructor and let the test go on without a ready
        // runner; qFatal ends the run.
        if (!f.makeReady())
            qFatal("runner not ready");
        f.runner.route("GET", u"/api"_s + base, FakeResponse::json(list));
        f.runner.route("POST", u"/api"_s + base, FakeResponse::json("{}"));
        // The trailing slash separates requests for one template, such as base/t1, from those for
        // the collection, which use the exact routes above.
        f.runner.routePrefix("PUT", u"/api"_s + base + u'/', FakeResponse::json("{}"));
        f.runner.routePrefix("POST", u"/api"_s + base + u'/', FakeResponse::json("{}"));
        f.runner.routePrefix("DELETE", u"/api"_s + base + u'/', FakeResponse::json("{}"));
    }

    // Keeps the order in which the runner recorded the requests, so last() is the latest one of
    // that method.
    QList<Test::FakeRequest> sent(const QByteArray &method) const
    {
        QList<Test::FakeRequest> out;
        for (const auto &request : f.runner.requests()) {
            if (request.method == method)
                out.append(request);
        }
        return out;
    }
};

} // namespace

class tst_AITemplates : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Pins the locale before the first test, so that text depending on it does not vary with the
    // machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void searchAndEmptyLines()
    {
        Test::SettingsFixture f;
        AITemplatesModel model(*f.model, u"/ai-models/templates"_s);
        // The search is set while the list is still empty: the line about having no templates must
        // win over the one about no match.
        model.setSearch(u"\u05d6zz"_s);
        QCOMPARE(model.emptyText(),
            std::optional(u"No templates yet. Templates are reusable prompts with {{variables}}."_s));
        model.apply(*JSONValue::parse(aiTemplatesList));
        QCOMPARE(model.emptyText(), std::optional(u"No templates match \u201c\u2068\u05d6zz\u2069\u201d."_s));
        // Case is ignored but accents count, so "resume" misses "Résumé". Name and prompt are
        // searched, the description is not: "letters" occurs only there. A blank is not trimmed
        // away: it finds the first template, while "Other" and "plain" contain none.
        const QList<std::pair<QString, int>> cases { { u"RÉSUMÉ"_s, 1 }, { u"resume"_s, 0 },
            { u"letters"_s, 0 }, { u"LINE 3"_s, 1 }, { u" "_s, 1 }, { QString(), 2 } };
        for (const auto &[search, count] : cases) {
            model.setSearch(search);
            QVERIFY2(model.visible().size() == count, qPrintable(search));
        }
        // The list is the reply itself, whole: anything else is unreadable and changes nothing.
        QVERIFY(AITemplatesModel(*f.model, u"/ai-models/templates"_s)
                    .apply(*JSONValue::parse(R"([{"id":"x","version":"2"}])")));
        // These go to the model that already holds two templates, so a partly applied reply would
        // show up as a different count. One bad element is enough to refuse the whole list.
        for (const char *bad : { R"({"templates":[{"id":"x"}]})", R"([1,"two",null])", R"([{"id":true}])" }) {
            QVERIFY2(!model.apply(*JSONValue::parse(bad)), bad);
            QCOMPARE(model.templates().size(), 2);
        }
    }

    // A row paints at every hover: what it draws of a long name, description, prompt or list of
    // variables is bounded when the list is set; the editor still opens the whole template.
    void rowsHoldTheStartOfALongText()
    {
        const QString huge(200'000, u'v');
        AITemplatesFixture a(u"/prompt-library/templates"_s,
            QJsonDocument(
                QJsonArray { QJsonObject { { u"id"_s, u"t1"_s }, { u"name"_s, huge },
                    { u"description"_s, huge }, { u"content"_s, QString(huge + u'\n' + huge + u"\nthird"_s) },
                    { u"variables"_s, QJsonArray { huge } }, { u"version"_s, 1 } } })
                .toJson());
        AITemplatesTab tab(*a.f.model, u"/prompt-library/templates"_s, true);
        tab.resize(720, 640);
        tab.show();
        QTRY_COMPARE(tab.gate()->presentation(), RunnerPaneModel::Presentation::Content);
        const QModelIndex row = tab.list()->model()->index(0, 0);
        QVERIFY(row.isValid());
        const QList<std::pair<const char *, int>> roles { { "name", Qt::DisplayRole },
            { "description", AITemplatesTab::DescriptionRole },
            { "variables", AITemplatesTab::VariablesRole } };
        for (const auto &[what, role] : roles) {
            const QString shown = row.data(role).toString();
            // One character beyond the limit is allowed for the ellipsis that marks the cut.
            QVERIFY2(shown.size() <= OutsideText::rowLimit + 1 && shown.endsWith(u'…'), what);
        }
        // The stored prompt has three lines and the row keeps two, each cut on its own. A single
        // cut over the whole text would fall inside the first line and lose the second.
        const QStringList prompt = row.data(AITemplatesTab::PromptRole).toString().split(u'\n');
        QCOMPARE(prompt.size(), 2);
        for (const QString &line : prompt)
            QVERIFY2(
                line.size() <= OutsideText::rowLimit + 1 && line.endsWith(u'…'), qPrintable(line.left(10)));
    }

    // One table over both collections: every request stays under the tab's base path.
    void requestsUnderTheBasePath_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("canDuplicate");
        QTest::newRow("AI models") << u"/ai-models/templates"_s << false;
        QTest::newRow("prompt library") << u"/prompt-library/templates"_s << true;
    }
    void requestsUnderTheBasePath()
    {
        QFETCH(QString, base);
        QFETCH(bool, canDuplicate);
        AITemplatesFixture a(base);
        AITemplatesTab tab(*a.f.model, base, canDuplicate);
        tab.show();
        QTRY_COMPARE(tab.gate()->presentation(), RunnerPaneModel::Presentation::Content);
        const QAbstractItemModel *rows = tab.list()->model();
        QCOMPARE(rows->rowCount(), 2);
        QCOMPARE(rows->index(0, 0).data(AITemplatesTab::PromptRole), u"Write about {{topic}}\nline 2"_s);
        // Each variable isolated: two right-to-left ones side by side keep their order and braces.
        QCOMPARE(rows->index(0, 0).data(AITemplatesTab::VariablesRole),
            u"{{\u2068topic\u2069}} {{\u2068\u05d0\u2069}} {{\u2068\u05d1\u2069}}"_s);
        QCOMPARE(rows->index(1, 0).data(AITemplatesTab::VariablesRole), QString());
        // The list is as tall as its rows, so the pane's scroll area shows them all.
        QCOMPARE(tab.list()->height(),
            tab.list()->visualRect(rows->index(1, 0)).bottom()
                - tab.list()->visualRect(rows->index(0, 0)).top() + 1);

        // A click on a row's Edit opens that template; a click beside it does not.
        const QRect second = tab.list()->visualRect(rows->index(1, 0));
        QTest::mouseClick(
            tab.list()->viewport(), Qt::LeftButton, {}, QPoint(second.left() + 20, second.top() + 12));
        QVERIFY(!tab.editor());
        QTest::mouseClick(
            tab.list()->viewport(), Qt::LeftButton, {}, QPoint(second.right() - 12, second.top() + 12));
        QVERIFY(tab.editor());
        QCOMPARE(tab.editor()->model().draft().name.wire(), u"Other"_s);
        tab.editor()->close();
        // Closing may hide the editor before it is destroyed; either state will do here.
        QTRY_VERIFY(!tab.editor() || !tab.editor()->isVisible());

        // The caller owns the returned menu.
        std::unique_ptr<QMenu> menu(tab.rowMenu(tab.model().templates().at(1)));
        QStringList texts;
        for (QAction *action : menu->actions())
            texts.append(action->isSeparator() ? u"-"_s : action->text());
        QStringList expected { u"Edit…"_s, u"Copy Prompt"_s, u"-"_s, u"Delete"_s };
        if (canDuplicate)
            expected.insert(1, u"Duplicate"_s);
        QCOMPARE(texts, expected);

        // Create: the name loses its blanks, keeps a trailing line break; the reload comes first.
        tab.newButton()->click();
        QPointer editor = tab.editor();
        QTest::keyClicks(editor->nameField(), u"  New one "_s);
        // A single-line field cannot take a line break, so it is added through the model. The
        // draft is then "  New one \n" and "New one \n" is sent: the leading blanks go, while the
        // last blank stays because the line break follows it.
        editor->model().setName(editor->model().draft().name.wire() + u"\n"_s);
        editor->contentField()->setPlainText(u"Hi {{name}}"_s);
        // Replaced before the click because the create is followed by a reload. The list going
        // from two templates to one proves that the reload happened, and its size needs no wait
        // once the editor has gone.
        a.f.runner.route("GET", u"/api"_s + base, FakeResponse::json(R"([{"id":"n","name":"New one"}])"));
        editor->confirmButton()->click();
        QTRY_VERIFY(!editor);
        QCOMPARE(tab.model().templates().size(), 1);
        QCOMPARE(tab.model().state().notice(), std::optional(u"Template created."_s));
        const auto posts = a.sent("POST");
        QCOMPARE(posts.last().path, u"/api"_s + base);
        QCOMPARE(posts.last().body,
            QByteArray(
                R"({"name":"New one \n","description":"","content":"Hi {{name}}","variables":["name"]})"));

        // Update fails: the message moves into the sheet; the pane and list stay as they were.
        a.f.runner.routePrefix(
            "PUT", u"/api"_s + base + u'/', FakeResponse::json(R"({"error":"Name taken"})", 409));
        // An id with slashes and dots must stay one path segment. Unescaped, base/a/../b could be
        // resolved to base/b, another template's address.
        const auto read = RunnerClient::decode<AIPromptTemplate>(
            *JSONValue::parse(R"({"id":"a/../b","name":"x","content":"c"})"));
        QVERIFY(read);
        AIPromptTemplate odd = *read;
        tab.openEditor(odd, false);
        editor = tab.editor();
        editor->confirmButton()->click();
        QTRY_COMPARE(editor->errorLabel()->text(), u"Name taken"_s);
        QVERIFY(!tab.model().state().error());
        // The raw path is compared because a decoded one would show the same slashes whether or
        // not they had been escaped.
        QCOMPARE(a.sent("PUT").last().rawPath, (u"/api"_s + base + u"/a%2F..%2Fb"_s).toUtf8());
        editor->close();

        if (canDuplicate) {
            tab.model().duplicate(odd);
            // The earlier create already left a POST, so waiting for a non-empty list is not
            // enough: the latest one must end in /duplicate.
            QTRY_VERIFY(!a.sent("POST").isEmpty() && a.sent("POST").last().rawPath.endsWith("/duplicate"));
            QCOMPARE(a.sent("POST").last().rawPath, (u"/api"_s + base + u"/a%2F..%2Fb/duplicate"_s).toUtf8());
            QCOMPARE(a.sent("POST").last().body, QByteArray("{}"));
            QTRY_COMPARE(
                tab.model().state().notice(), std::optional(u"Duplicated \u201c\u2068x\u2069\u201d."_s));
        }
        // The first template is now "n" from the replaced list reply, as the failed update changed
        // nothing. The model deletes at once; no question is asked at this level.
        tab.model().remove(tab.model().templates().at(0));
        QTRY_COMPARE(tab.model().state().notice(), std::optional(u"Template deleted."_s));
        QCOMPARE(a.sent("DELETE").last().rawPath, (u"/api"_s + base + u"/n"_s).toUtf8());
    }
};

PELORIN_TEST(tst_AITemplates)
#include "tst_AITemplates.moc"
