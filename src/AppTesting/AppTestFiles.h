#pragma once
// The file panels and the clipboard an App Testing page model uses, injected by its view (the kit's save and
// open panels) or by a test (a chooser over a temporary folder). Either may be left unset: the action then
// counts as cancelled. Main thread; both are modal.
#include "Runner/RunnerError.h"
#include "Shared/JSONRecord.h"
#include "Shared/JSONValue.h"
#include "Shared/ShownText.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <expected>
#include <functional>
#include <optional>

namespace Pelorin {

struct AppTestFiles
{
    // True when written, false when the user cancelled; one line when writing failed.
    std::function<std::expected<bool, QString>(const QByteArray &data, const QString &suggestedName)> save;
    // The parsed file (any JSON value), nothing when cancelled; one line for an unreadable file.
    std::function<QCoro::Task<std::expected<std::optional<JSONValue>, QString>>()> openJSON;
    // Replaces the clipboard's content with plain text.
    std::function<void(const QString &text)> copyText;
    // Opens a local file with the desktop's default application.
    std::function<void(const QUrl &file)> openFile;
};

class TestingToastText;

// Copies the share token of the runner's `reply` with `files` and says so on `toast`; the failure line
// when the call failed or the reply held no token (the clipboard then keeps what it held).
struct AppTestShareToken
{
    std::optional<QString> token;
    static constexpr FieldTable fields { field("token", &AppTestShareToken::token) };
};
std::optional<ShownText> appTestCopyShareToken(const std::expected<AppTestShareToken, RunnerError> &reply,
    const AppTestFiles &files, TestingToastText &toast);

} // namespace Pelorin
