/*
 * Saves, tests and removes the token by coroutines that the start methods launch through
 * keepAlive. Busy is set before the first request and cleared after the final reload, and the
 * model may be destroyed during any wait, so it is checked after each one.
 */
#include "Settings/Connect/ConnGitHubTokenModel.h"

#include "Settings/Connect/ConnTasks.h"
#include "Settings/System/SysRunner.h"
#include "Shared/JSONRecord.h"
#include "Shared/Outside.h"

#include <QPointer>

namespace Pelorin {

void ConnGitHubTokenModel::setToken(const QString &token)
{
    // An equal text emits nothing, which ends the round trip between the field and the model.
    if (token == m_token)
        return;
    m_token = token;
    Q_EMIT changed();
}

bool ConnGitHubTokenModel::stored() const
{
    return github().isObject() && !github()["token"].string().value_or(QString()).isEmpty();
}

void ConnGitHubTokenModel::startSaveAndTest()
{
    if (canSave())
        keepAlive(saveAndTest());
}

void ConnGitHubTokenModel::startRemove()
{
    if (!busy())
        keepAlive(remove());
}

QCoro::Task<> ConnGitHubTokenModel::saveAndTest()
{
    // Becomes null if the model is destroyed during a wait; members mustn't be touched then.
    QPointer self(this);
    setBusy(true);
    setResult(PaneTestResult::testing());
    QList<JSONValue::Member> body { { QStringLiteral("connectionMethod"), QStringLiteral("pat") } };
    // A blank token is left out of the body, so the request carries just the connection method.
    if (const QString trimmed = m_token.trimmed(); !trimmed.isEmpty())
        body.append({ QStringLiteral("token"), trimmed });
    auto savedCall
        = act(QByteArrayLiteral("PUT"), QStringLiteral("/integrations/github"), JSONValue::object(body));
    const auto saved = co_await std::move(savedCall);
    if (!self)
        co_return;
    if (!saved) {
        fail(saved.error());
    } else {
        // The typed token is dropped once saved, before the test, so a failed test doesn't bring
        // it back.
        setToken(QString());
        auto testedCall = sysAction<ConnGitHubLogin>(client(),
            request(QByteArrayLiteral("POST"), QStringLiteral("/integrations/github/test"),
                JSONValue::object({})));
        const auto tested = co_await std::move(testedCall);
        if (!self)
            co_return;
        if (!tested)
            fail(tested.error());
        else if (const std::optional<QString> login = tested->login)
            setResult(PaneTestResult::ok(OutsideText::sentence(tr("Connected as %1"), Outside(*login))));
        else
            setResult(PaneTestResult::ok(ShownText::ours(tr("Connected as GitHub user"))));
    }
    // Also reached after a failed save or test.
    co_await reload();
    if (self)
        setBusy(false);
}

QCoro::Task<> ConnGitHubTokenModel::remove()
{
    QPointer self(this);
    setBusy(true);
    setResult(std::nullopt);
    // Removal writes an empty token, which stored() counts as none.
    const JSONValue body = JSONValue::object({
        { QStringLiteral("token"), QString() },
        { QStringLiteral("connected"), false },
        { QStringLiteral("scopes"), JSONValue::array(QList<JSONValue>()) },
    });
    auto removedCall = act(QByteArrayLiteral("PUT"), QStringLiteral("/integrations/github"), body);
    const auto removed = co_await std::move(removedCall);
    if (!self)
        co_return;
    if (!removed)
        fail(removed.error());
    co_await reload();
    if (self)
        setBusy(false);
}

} // namespace Pelorin

#include "moc_ConnGitHubTokenModel.cpp"
