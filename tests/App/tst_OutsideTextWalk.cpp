#include "App/RootView.h"
#include "AppFixture.h"
#include "AppModel/AppModel.h"
#include "AppModel/DeepLinks.h"
#include "FakeCloud.h"
#include "PelorinKit/CloudSession.h"
#include "PelorinKit/Insights.h"
#include "Shared/InMemoryKeychain.h"
#include "TestRegistry.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoroTask>
#include <QDialog>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimer>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

// Every text the fake runner and the fake cloud send is wrapped in these: markup, an image, a link
// to a local file, a comment that would hide what follows; a close of an isolate and a pop that
// would end ours, a right-to-left override left open, and tag characters, which draw nothing.
const QString markVisible = u"<b>B</b><img src=\"x\">"_s;
const QString markHead
    = markVisible + u"\u2069\u202C\u202E"_s + QString::fromUcs4(U"\U000E0041\U000E0042", 2);
const QString markTail = u"<a href=\"file:///etc\">l</a><!--"_s;
constexpr QChar isolateOpen = u'\u2068';
constexpr QChar isolateClose = u'\u2069';

// Keys whose values a client parses (ids, states, kinds, times) keep them, so the records still
// decode; every other string is marked.
bool keepsItsValue(const QString &key, const QString &value)
{
    static const QRegularExpression parsed(
        u"^(id|ids|.*Id|.*_id|status|state|phase|type|kind|.*[mM]ode|method|role|severity|priority|.*At|.*_"
        u"at|"
        "date|.*Date|.*[cC]ron|timezone|tz|format|direction|currency|interval|plan|level|tier|viewports?|"
        "browserEngine|framework|symbol|icon|color|colour|tint|trend|period|range|granularity|navigate|"
        "event|provider|source|trigger|outcome|result|grade|verdict|metric|unit|environment|env|.*Kind)$"_s);
    static const QRegularExpression time(u"^\\d{4}-\\d\\d-\\d\\d"_s);
    return value.isEmpty() || parsed.match(key).hasMatch() || time.match(value).hasMatch();
}

QJsonValue marked(const QJsonValue &value, const QString &key)
{
    if (value.isString())
        return keepsItsValue(key, value.toString()) ? value
                                                    : QJsonValue(markHead + value.toString() + markTail);
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue &element : value.toArray())
            out.append(marked(element, key));
        return out;
    }
    if (value.isObject()) {
        QJsonObject out;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            out.insert(it.key(), marked(it.value(), it.key()));
        return out;
    }
    return value;
}

Test::FakeResponse markedAnswer(const Test::FakeRequest &, Test::FakeResponse response)
{
    if (response.kind != Test::FakeResponse::Kind::Http || response.body.isEmpty())
        return response;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(response.body, &error);
    if (error.error != QJsonParseError::NoError)
        return response;
    const QJsonValue root = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    const QJsonValue out = marked(root, {});
    response.body = out.isArray() ? QJsonDocument(out.toArray()).toJson(QJsonDocument::Compact)
                                  : QJsonDocument(out.toObject()).toJson(QJsonDocument::Compact);
    return response;
}

// The runner's replies for the pages' lists and the runs opened below, before marking.
const QHash<QString, QByteArray> &runnerReplies()
{
    static const QHash<QString, QByteArray> replies {
        { u"GET /api/auth/status"_s, "{\"hasUser\":true}" },
        { u"GET /api/active"_s, "{\"activeRuns\":[]}" },
        { u"GET /api/app-testing/active"_s, "{\"activeRuns\":[]}" },
        { u"GET /api/beta-testing/active"_s, "{\"activeRuns\":[]}" },
        { u"GET /api/recordings"_s,
            "{\"sessions\":[{\"id\":\"live\",\"name\":\"Demo\",\"status\":\"recording\",\"startedAt\":"
            "\"2026-01-01T00:00:00Z\"}],\"total\":1}" },
        { u"GET /api/notifications"_s,
            "{\"notifications\":[{\"id\":\"n1\",\"title\":\"Run done\",\"body\":\"Flow "
            "finished\",\"createdAt\":\"2026-01-01T00:00:00Z\"}]}" },
        { u"GET /api/app-testing/projects"_s,
            "{\"projects\":[{\"id\":\"p1\",\"name\":\"Shop\",\"githubRepo\":\"acme/"
            "shop\",\"description\":\"The "
            "shop\",\"totalRuns\":2,\"environments\":[{\"name\":\"production\",\"url\":\"https://"
            "shop.example\"}],\"lastTestedAt\":\"2026-01-01T00:00:00Z\"}]}" },
        { u"GET /api/app-testing/projects/p1/runs"_s,
            "{\"runs\":[{\"id\":\"r1\",\"projectId\":\"p1\",\"status\":\"failed\",\"notes\":\"Flaky "
            "login\",\"branch\":\"main\",\"prTitle\":\"Fix "
            "login\",\"startedAt\":\"2026-01-01T00:00:00Z\",\"completedAt\":\"2026-01-01T00:01:00Z\","
            "\"scenariosTotal\":2,\"scenariosPassed\":1,\"scenariosFailed\":1}]}" },
        { u"GET /api/app-testing/runs/r1"_s,
            "{\"run\":{\"id\":\"r1\",\"projectId\":\"p1\",\"status\":\"failed\",\"notes\":\"Flaky "
            "login\",\"branch\":\"main\",\"prTitle\":\"Fix login\",\"error\":\"Browser "
            "crashed\",\"startedAt\":\"2026-01-01T00:00:00Z\",\"completedAt\":\"2026-01-01T00:01:00Z\","
            "\"scenariosTotal\":1,\"scenariosFailed\":1}}" },
        { u"GET /api/app-testing/runs/r1/results"_s,
            "{\"results\":[{\"id\":\"x1\",\"status\":\"failed\",\"scenarioName\":\"Log in\",\"name\":\"Log "
            "in\",\"error\":\"Timed out\",\"errorMessage\":\"Timed out\",\"consoleErrors\":[\"Uncaught "
            "TypeError\"],\"networkErrors\":[{\"status\":502,\"method\":\"POST\",\"url\":\"https://"
            "shop.example/api/login\"}]}]}" },
        { u"GET /api/app-testing/analytics/coverage/p1"_s,
            "{\"coverage\":{\"coveragePercent\":50,\"framework\":\"next\",\"totalRoutes\":2,\"routes\":[{"
            "\"path\":\"/checkout\",\"sourceFile\":\"app/checkout/"
            "page.tsx\",\"pelorinCovered\":false},{\"path\":\"/cart\",\"sourceFile\":\"app/cart/"
            "page.tsx\",\"pelorinCovered\":true,\"pelorinScenarios\":[\"Add to cart\"]}]}}" },
        { u"GET /api/load-testing/projects"_s,
            "{\"projects\":[{\"id\":\"l1\",\"name\":\"Checkout "
            "load\",\"targetUrl\":\"https://shop.example\",\"workingDir\":\"/home/ada/"
            "load\",\"testMode\":\"ui\",\"totalRuns\":3,\"description\":\"Peak "
            "hour\",\"lastRunAt\":\"2026-01-01T00:00:00Z\"}]}" },
        { u"GET /api/browser-testing/projects"_s,
            "{\"projects\":[{\"id\":\"p1\",\"name\":\"Shop\",\"appUrl\":\"https://shop.example\"}]}" },
        { u"GET /api/browser-testing/active"_s, "{\"activeRunIds\":[]}" },
        { u"GET /api/browser-testing/runs/r1"_s,
            "{\"run\":{\"id\":\"r1\",\"projectId\":\"p1\",\"status\":\"failed\",\"testKind\":\"smoke-"
            "test\",\"runner\":\"playwright\",\"exitCode\":1,\"output\":\"FAIL cart\",\"cliCommand\":"
            "\"npx playwright test --project=chromium\",\"startedAt\":\"2026-01-01T00:00:00Z\"}}" },
        { u"GET /api/browser-testing/runs/r1/results"_s,
            "{\"results\":[{\"id\":\"t1\",\"testName\":\"Cart\",\"status\":\"failed\","
            "\"errorMessage\":\"Timed out\"}]}" },
        { u"GET /api/agent/conversations"_s,
            "{\"conversations\":[{\"id\":\"c1\",\"title\":\"Morning checks\"}]}" },
        { u"GET /api/agent/conversations/c1"_s,
            "{\"messages\":[{\"id\":\"u1\",\"role\":\"user\",\"content\":\"What "
            "failed?\",\"createdAt\":\"2026-01-01T08:00:00Z\"},{\"id\":\"c\",\"role\":\"assistant\","
            "\"content\":\"\",\"toolCall\":{\"tool\":\"list_runs\",\"args\":\"failed "
            "runs\"},\"createdAt\":\"2026-01-01T08:00:01Z\"},{\"id\":\"a1\",\"role\":\"assistant\","
            "\"content\":\"Two runs failed\",\"createdAt\":\"2026-01-01T08:00:03Z\"}]}" },
    };
    return replies;
}

// Whether `inside`, the text between an isolate's open and close, has its direction controls
// paired up as the layout pairs them, so nothing in it closes the isolate or outlasts it.
bool balanced(QStringView inside)
{
    QString open;
    for (const QChar c : inside) {
        const char16_t u = c.unicode();
        if ((u >= 0x202A && u <= 0x202E && u != 0x202C) || (u >= 0x2066 && u <= 0x2068))
            open += c;
        else if (u == 0x202C && (open.isEmpty() || open.back() >= u'\u2066'))
            return false;
        else if (u == 0x2069 && (open.isEmpty() || open.back() < u'\u2066'))
            return false;
        else if ((u == 0x202C || u == 0x2069))
            open.chop(1);
        else if (QChar::direction(char32_t(u)) == QChar::DirB && !open.isEmpty())
            return false;
    }
    return open.isEmpty();
}

bool holdsLoneSurrogate(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return true;
    }
    return false;
}

// The faults found in what a window shows: a marked text read as markup, a marked text inside a
// sentence of ours without isolates around it or with isolates it can escape, or a marked text
// cut through a character. Counts the places that showed a marked text.
class Inspector
{
public:
    QStringList faults;
    QSet<QString> places;

    void widgetTree(QWidget *root, const QString &where)
    {
        QList<QWidget *> widgets = root->findChildren<QWidget *>();
        widgets.prepend(root);
        for (QWidget *widget : std::as_const(widgets)) {
            if (auto *label = qobject_cast<QLabel *>(widget); label && label->isVisible())
                this->label(label, where);
            if (!widget->toolTip().isEmpty())
                toolTip(widget->toolTip(), where + u" tooltip of " + describe(widget));
            if (auto *view = qobject_cast<QAbstractItemView *>(widget);
                view && view->model() && !qobject_cast<QHeaderView *>(view))
                items(view->model(), QModelIndex(), where + u" view " + describe(view), 0);
        }
    }

private:
    static QString describe(QWidget *widget)
    {
        QString name = QString::fromLatin1(widget->metaObject()->className());
        if (!widget->objectName().isEmpty())
            name += u" \"" + widget->objectName() + u'"';
        for (QObject *up = widget->parent(); up && name.size() < 200; up = up->parent())
            name += u" < " + QString::fromLatin1(up->metaObject()->className());
        return name;
    }

    void label(QLabel *label, const QString &where)
    {
        const QString text = label->text();
        if (!text.contains(markVisible) && !text.contains(u"&lt;b&gt;B&lt;/b&gt;"))
            return;
        const bool rich = label->textFormat() == Qt::RichText
            || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
        const QString at = where + u" label " + describe(label);
        places.insert(at);
        if (rich && holdsRawMarks(text))
            faults.append(at + u" shows outside text as markup: " + text.left(160));
        isolated(rich ? QTextDocumentFragment::fromHtml(text).toPlainText() : text, at);
    }

    // Any part of the marks as markup; a JSON text may have escaped its "/".
    static bool holdsRawMarks(const QString &text)
    {
        return text.contains(u"<b>B") || text.contains(u"<img src");
    }

    void toolTip(const QString &tip, const QString &where)
    {
        if (!holdsRawMarks(tip) && !tip.contains(u"&lt;b&gt;B&lt;/b&gt;"))
            return;
        places.insert(where);
        if (holdsRawMarks(tip) && Qt::mightBeRichText(tip))
            faults.append(where + u" shows outside text as markup: " + tip.left(160));
        else if (tip.contains(u"&lt;b&gt;B&lt;/b&gt;"))
            isolated(QTextDocumentFragment::fromHtml(tip).toPlainText(), where);
        else
            isolated(tip, where);
    }

    // A row's tooltips, and its texts: a cell's lines are one paragraph to the layout, so a marked
    // text with anything beside it needs its isolates there too.
    void items(QAbstractItemModel *model, const QModelIndex &parent, const QString &where, int depth)
    {
        const int rows = std::min(model->rowCount(parent), 40);
        const int columns = std::min(model->columnCount(parent), 20);
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                const QModelIndex index = model->index(row, column, parent);
                const QString at
                    = where + u" row " + QString::number(row) + u" column " + QString::number(column);
                const QString tip = index.data(Qt::ToolTipRole).toString();
                if (!tip.isEmpty())
                    toolTip(tip, at);
                const QString text = index.data(Qt::DisplayRole).toString();
                if (text.contains(markVisible)) {
                    places.insert(at + u" text");
                    isolated(text, at + u" text");
                }
                if (column == 0 && depth < 2 && model->hasChildren(index))
                    items(model, index, where, depth + 1);
            }
        }
    }

    // Every marked text is alone, or inside isolates it cannot escape; one cut short by an ellipsis
    // is checked at the start only. No text is cut through a character.
    void isolated(const QString &text, const QString &where)
    {
        if (holdsLoneSurrogate(text))
            faults.append(where + u" cuts a character in two: " + text.left(160));
        for (qsizetype at = text.indexOf(markVisible); at >= 0; at = text.indexOf(markVisible, at + 1)) {
            const qsizetype next = text.indexOf(markVisible, at + markVisible.size());
            qsizetype end = text.indexOf(markTail, at + markVisible.size());
            if (end >= 0 && next >= 0 && end > next)
                end = -1;
            if (end >= 0)
                end += markTail.size();
            const bool opened = at > 0 && text.at(at - 1) == isolateOpen;
            const bool closed = end >= 0 && end < text.size() && text.at(end) == isolateClose;
            const bool alone = at == 0 && (end < 0 || end == text.size());
            if (alone)
                continue;
            if (!(opened && (closed || end < 0)))
                faults.append(
                    where + u" puts outside text in a sentence without isolates: " + text.left(160));
            else if (closed && !balanced(QStringView(text).sliced(at, end - at)))
                faults.append(where + u" puts outside text in isolates it can escape: " + text.left(160));
        }
    }
};

// Shows whether any widget of `root` shows a marked text (a label or a view's row), so a page's
// load is known to have arrived.
bool showsMarks(QWidget *root)
{
    for (QLabel *label : root->findChildren<QLabel *>()) {
        if (label->isVisible() && label->text().contains(markVisible))
            return true;
    }
    for (QAbstractItemView *view : root->findChildren<QAbstractItemView *>()) {
        QAbstractItemModel *model = view->model();
        if (!model || !view->isVisible())
            continue;
        for (int row = 0; row < std::min(model->rowCount(), 5); ++row)
            for (int column = 0; column < std::min(model->columnCount(), 8); ++column)
                if (model->index(row, column).data().toString().contains(markVisible))
                    return true;
    }
    return false;
}

// Whether a label, a tooltip or a view's row of `root` holds `needle`: the part of a page a walk
// waits for.
bool holds(QWidget *root, const QString &needle)
{
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    for (QWidget *widget : std::as_const(widgets)) {
        auto *label = qobject_cast<QLabel *>(widget);
        if ((label && label->text().contains(needle)) || widget->toolTip().contains(needle))
            return true;
        auto *view = qobject_cast<QAbstractItemView *>(widget);
        if (!view || !view->model())
            continue;
        QAbstractItemModel *model = view->model();
        for (int row = 0; row < std::min(model->rowCount(), 5); ++row)
            for (int column = 0; column < std::min(model->columnCount(), 12); ++column)
                for (int role : { int(Qt::DisplayRole), int(Qt::ToolTipRole) })
                    if (model->index(row, column).data(role).toString().contains(needle))
                        return true;
    }
    return false;
}

// The first row of the page's first table that has one, double-clicked: its detail opens.
bool openFirstRow(QWidget *root)
{
    for (QAbstractItemView *view : root->findChildren<QAbstractItemView *>()) {
        if (!view->isVisible() || qobject_cast<QHeaderView *>(view) || !view->model()
            || view->model()->rowCount() == 0)
            continue;
        const QModelIndex index = view->model()->index(0, 0);
        Q_EMIT view->doubleClicked(index);
        return true;
    }
    return false;
}

// Every scrolling part of `root` at its end; false while one still had room to go.
bool scrolledToTheEnd(QWidget *root)
{
    bool atEnd = true;
    for (QAbstractScrollArea *area : root->findChildren<QAbstractScrollArea *>()) {
        QScrollBar *bar = area->verticalScrollBar();
        if (area->isVisible() && bar->value() < bar->maximum()) {
            bar->setValue(bar->maximum());
            atEnd = false;
        }
    }
    return atEnd;
}

// What the last page left goes before the next one is looked at.
void dropLeftPages()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class tst_OutsideTextWalk : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every page of the rail, and the run pages and reports they open, over a runner and a cloud whose
    // every text holds markup and a right-to-left override: nothing is read as markup, and every
    // outside text put inside a sentence of ours is isolated.
    void everyPageShowsOutsideTextAsText()
    {
        Test::FakeCloud cloud;
        QVERIFY(cloud.listen());
        auto keychain = std::make_shared<InMemoryKeychain>(CloudSession::keychainService);
        Test::AppFixture f([&](AppModel::Dependencies &deps) {
            deps.cloudBaseURL = cloud.baseUrl();
            deps.cloudKeychain = keychain;
            deps.openExternal = [](const QUrl &) {};
            deps.openBrowser = [](const QUrl &) { return true; };
        });
        // A top spender with a name shows it above the e-mail in one cell; two apps make a list.
        Insights insights = Test::FakeCloud::sampleInsights();
        insights.topSpenders.first().name = u"Ada"_s;
        insights.topSpenders.first().apps = { u"Shop"_s, u"Docs"_s };
        cloud.answer("GET", u"/api/v1/insights"_s, Test::FakeCloud::reply(insights.encode()));
        f.runner.setAnswerFilter(markedAnswer);
        cloud.server().setAnswerFilter(markedAnswer);
        f.runner.routePrefix("*", u"/api/"_s, [](const Test::FakeRequest &request) {
            const QString key
                = QString::fromLatin1(request.method) + u' ' + QString::fromUtf8(request.rawPath);
            return Test::FakeResponse::json(
                runnerReplies().value(key, "{\"error\":\"Not Found: the runner has no such route\"}"),
                runnerReplies().contains(key) ? 200 : 404);
        });
        CloudUser user = Test::FakeCloud::sampleMe().user;
        QCoro::waitFor(keychain->write(u"pl_pat_secret"_s, CloudSession::tokenAccount));
        QCoro::waitFor(
            keychain->write(QString::fromUtf8(*user.encode().serialize()), CloudSession::userAccount));
        QCoro::waitFor(f.model->cloud().restore());
        f.signInConnected();

        RootView view(*f.model);
        view.resize(1280, 820);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        Inspector inspector;
        // A dialog a page opens is inspected, then closed, so no page waits on it.
        QTimer closer;
        QString where;
        connect(&closer, &QTimer::timeout, this, [&] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<QDialog *>(top);
                if (dialog && dialog->isVisible()) {
                    inspector.widgetTree(dialog, where + u" dialog");
                    dialog->reject();
                }
            }
        });
        closer.start(20);

        for (SidebarItem item : SidebarItems::all()) {
            where = SidebarItems::rawValue(item);
            f.model->setSelection(item);
            dropLeftPages();
            QTRY_VERIFY(!view.detail()->findChildren<QWidget *>().isEmpty());
            if (pagesWithOutsideText().contains(item))
                QTRY_VERIFY2(showsMarks(view.detail()), qPrintable(where));
            inspector.widgetTree(&view, where);
        }
        // Parts the sites above show once their data is in: a project's runs with their notes, the
        // agent's tool call with its arguments, the live recording's banner, a result's network errors, a
        // route's coverage.
        f.model->setSelection(SidebarItem::RunnerAgent);
        dropLeftPages();
        where = u"agent conversation"_s;
        QTRY_VERIFY2(holds(view.detail(), u"failed runs"_s), qPrintable(where));
        inspector.widgetTree(&view, where);
        f.model->setSelection(SidebarItem::Recordings);
        dropLeftPages();
        where = u"live recording banner"_s;
        QTRY_VERIFY2(holds(view.detail(), u"Recording — "_s), qPrintable(where));
        inspector.widgetTree(&view, where);
        f.model->setSelection(SidebarItem::AppTesting);
        dropLeftPages();
        where = u"app test project runs"_s;
        QTRY_VERIFY(holds(view.detail(), u"acme/shop"_s));
        QVERIFY(openFirstRow(view.detail()));
        QTRY_VERIFY2(holds(view.detail(), u"Flaky login"_s), qPrintable(where));
        inspector.widgetTree(&view, where);
        // An error's detail, opened from the Errors list.
        f.model->setSelection(SidebarItem::CloudErrors);
        dropLeftPages();
        where = u"error detail"_s;
        QWidget *issue = nullptr;
        QTRY_VERIFY2((issue = view.detail()->findChild<QWidget *>(u"issueRow"_s)), qPrintable(where));
        QTRY_VERIFY2(issue->isVisible(), qPrintable(where));
        QTest::mouseClick(issue, Qt::LeftButton, {}, QPoint(4, 4));
        const auto detailShown = [&] {
            for (QWidget *widget : view.detail()->findChildren<QWidget *>())
                if (widget->isVisible()
                    && QByteArrayView(widget->metaObject()->className()).endsWith("ErrorDetailView"))
                    return showsMarks(widget);
            return false;
        };
        QTRY_VERIFY2(detailShown(), qPrintable(where));
        inspector.widgetTree(&view, where);
        // The run pages and reports the testing pages open, each over a page that shows its list.
        const std::pair<SidebarItem, DeepLinks::Target> runs[] = {
            { SidebarItem::AppTesting, DeepLinks::Target::AppTestRun },
            { SidebarItem::AppTesting, DeepLinks::Target::AppTestReport },
            { SidebarItem::LoadTesting, DeepLinks::Target::LoadTestRun },
            { SidebarItem::BetaTesting, DeepLinks::Target::BetaTestRun },
            { SidebarItem::BrowserTesting, DeepLinks::Target::BrowserTestRun },
            { SidebarItem::AutoTesting, DeepLinks::Target::AutoTestSession },
        };
        for (const auto &[item, target] : runs) {
            where = SidebarItems::rawValue(item) + u" run " + QString::number(int(target));
            f.model->setSelection(item);
            dropLeftPages();
            QTRY_VERIFY(showsMarks(view.detail()));
            f.model->deepLinks().setId(target, u"r1"_s);
            QTRY_VERIFY2(!f.model->deepLinks().id(target), qPrintable(where));
            QTRY_VERIFY2(showsMarks(view.detail()), qPrintable(where));
            if (target == DeepLinks::Target::AppTestRun)
                QTRY_VERIFY2(holds(view.detail(), u"api/login"_s), qPrintable(where));
            if (target == DeepLinks::Target::BrowserTestRun) {
                // The command row shows what the command holds: no control takes effect or hides.
                QLabel *command = nullptr;
                QTRY_VERIFY2(
                    (command = view.detail()->findChild<QLabel *>(u"cliCommand"_s)) && command->isVisible(),
                    qPrintable(where));
                QVERIFY2(command->text().contains(u"⟨U+202E⟩"), qPrintable(command->text()));
                QVERIFY2(!command->text().contains(u'\u202E') && !command->text().contains(QChar(0xDB40)),
                    qPrintable(command->text()));
            }
            if (target == DeepLinks::Target::AppTestReport) {
                // The report builds the rows in view only: its coverage is the last.
                QPushButton *analyze = nullptr;
                QTRY_VERIFY2((analyze = view.detail()->findChild<QPushButton *>(u"analyze"_s))
                        || !scrolledToTheEnd(view.detail()),
                    qPrintable(where));
                QTRY_VERIFY2(
                    (analyze = view.detail()->findChild<QPushButton *>(u"analyze"_s)), qPrintable(where));
                analyze->click();
                QTRY_VERIFY2(holds(view.detail(), u"app/checkout"_s), qPrintable(where));
            }
            inspector.widgetTree(&view, where);
        }

        closer.stop();
        qInfo("Outside text checked in %lld places", qlonglong(inspector.places.size()));
        inspector.faults.removeDuplicates();
        if (!inspector.faults.isEmpty())
            QFAIL(qPrintable(inspector.faults.join(u"\n")));
    }

private:
    static QSet<SidebarItem> pagesWithOutsideText()
    {
        return { SidebarItem::AppTesting, SidebarItem::LoadTesting, SidebarItem::RunnerAgent,
            SidebarItem::Recordings, SidebarItem::BrowserTesting, SidebarItem::CloudApps,
            SidebarItem::CloudInsights, SidebarItem::CloudUsers, SidebarItem::CloudErrors };
    }
};

PELORIN_TEST(tst_OutsideTextWalk)

#include "tst_OutsideTextWalk.moc"
