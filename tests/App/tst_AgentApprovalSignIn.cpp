// An approval the user answers in the agent panel after the cloud session expired: the answer's
// post meets a 401 and the session ends. Once the same user signs in again the way the program
// signs in (the gate's "Sign In with Browser", then the callback the browser hands the
// application), the answer is posted again, once, and the agent's step goes on.
#include "App/RootView.h"
#include "AppModel/AppModel.h"
#include "PelorinKit/AgentChat.h"
#include "PelorinKit/AgentChatStore.h"
#include "PelorinKit/CloudSession.h"
#include "Shared/JSONValue.h"
#include "TestRegistry.h"
#include "WalkPlaces.h"

#include <QPushButton>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

QPushButton *visibleButton(QWidget *root, const QString &text)
{
    for (QPushButton *button : root->findChildren<QPushButton *>())
        if (button->isVisible() && button->isEnabled() && button->text() == text)
            return button;
    return nullptr;
}

} // namespace

class tst_AgentApprovalSignIn : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void anApprovalRefusedByAnExpiredSessionGoesOnceTheSameUserSignsInAgain()
    {
        Test::WalkApp app;
        QStringList posted;
        bool expired = false;
        app.cloud.server().route("POST", u"/api/agent"_s, [&](const Test::FakeRequest &request) {
            posted.append(QString::fromUtf8(request.body));
            if (expired)
                return Test::FakeResponse::json("{\"error\":\"expired\"}", 401);
            AgentRequest parsed;
            for (const JSONValue &message : (*JSONValue::parse(request.body))["messages"].elements())
                parsed.messages.append(AgentJSON::fromJSONValue(message));
            const QStringList lines = AgentChat::previewStream(parsed);
            return Test::FakeResponse::text(lines.join(u'\n').toUtf8() + '\n', 200, "text/event-stream");
        });
        QVERIFY(app.start());
        AppModel &model = app.model();
        AgentChatStore &agent = model.agent();
        const CloudUser user = *model.cloud().user();
        app.select(SidebarItem::CloudApps);
        model.setAgentOpen(true);
        QVERIFY(app.settle());

        QVERIFY(agent.send(u"Resolve error 42"_s));
        QPointer<QPushButton> approve;
        QTRY_VERIFY((approve = visibleButton(app.view.get(), u"Approve"_s)));
        QCOMPARE(agent.status(), AgentChatStore::Status::Ready);

        // The session expired at the cloud: the answer's post is refused, and the session ends.
        expired = true;
        approve->click();
        QTRY_COMPARE(posted.size(), 2);
        QTRY_VERIFY(!model.cloud().user());
        QVERIFY(app.settle());
        QCOMPARE(agent.status(), AgentChatStore::Status::Ready);

        // The same user signs in again through the gate of the page shown.
        expired = false;
        QPushButton *signIn = nullptr;
        QTRY_VERIFY((signIn = visibleButton(app.page(), u"Sign In with Browser"_s)));
        signIn->click();
        QTRY_COMPARE(model.cloud().state().kind(), CloudSession::State::Kind::SigningIn);
        // What the browser hands the application once the user signed in there.
        QVERIFY(model.cloud().handleCallback(QUrl(u"pelorin://auth/callback?code=one-time-code"_s)));
        QTRY_VERIFY(model.cloud().user());
        QCOMPARE(model.cloud().user()->id, user.id);

        QTRY_COMPARE(posted.size(), 3);
        QVERIFY2(posted.last().contains(u"\"approved\":true"_s), qPrintable(posted.last()));
        QTRY_COMPARE(agent.status(), AgentChatStore::Status::Ready);
        const AgentToolPart *settled = nullptr;
        for (const AgentPart &part : agent.messages().last().parts)
            if (part.toolPart())
                settled = part.toolPart();
        QVERIFY(settled);
        QCOMPARE(settled->state, AgentToolPart::State::OutputAvailable);
        QVERIFY(!visibleButton(app.view.get(), u"Approve"_s));

        // Once: what settles after sends nothing more.
        QVERIFY(app.settle());
        QCOMPARE(posted.size(), 3);
    }
};

PELORIN_TEST(tst_AgentApprovalSignIn)
#include "tst_AgentApprovalSignIn.moc"
