#pragma once
// The AI Models pane's registry tab and its sheet, without widgets: the custom models registered in
// the runner (fine-tunes, model ids the built-in list lacks), registering and removing them, and
// the form of the sheet that enters one. Main thread.
#include "Panes/PaneState.h"
#include "Settings/AI/AISheetModel.h"
#include "Shared/JSONDecoder.h"
#include "Shared/Outside.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <functional>
#include <optional>

namespace Pelorin {

class AppModel;

struct AICustomModel
{
    Outside id; // the row's: the runner's id, or a new upper-case UUID when it sent none
    std::optional<Outside> runnerId; // the runner's id: the only one a request names
    Outside nickname;
    Outside provider; // an id; a known one shows our label
    Outside modelId;
    Outside notes;
    std::optional<QDateTime> createdAt;

    // One element of the runner's list; a member of the wrong type fails it.
    static AICustomModel decode(JSONDecoder &decoder);
    // The provider's label, or its id capitalised word by word, then " · " and the model id, each
    // isolated.
    ShownText detail() const;

    friend bool operator==(const AICustomModel &, const AICustomModel &) = default;
};

class AIModelRegistryModel : public QObject
{
    Q_OBJECT
public:
    explicit AIModelRegistryModel(AppModel &app, QObject *parent = nullptr);

    PaneState &state() const { return *m_state; }
    const QList<AICustomModel> &models() const { return m_models; }

    QCoro::Task<> load(CancellationToken cancel = {});
    // The reply, a list of models, or unreadable (nothing changes).
    PaneResult apply(const JSONValue &reply);
    // Posts `body` and reloads; nothing on success, else the failure's text (kept out of the pane).
    QCoro::Task<std::optional<ShownText>> registerModel(JSONValue body);
    // Deletes the model and reloads; a failure shows in the pane.
    void remove(const AICustomModel &model);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<PaneResult> fetch(RunnerClient client, CancellationToken cancel);
    QCoro::Task<> removeTask(QString id);
    void show(QList<AICustomModel> models);

    PaneState *m_state;
    QList<AICustomModel> m_models;
};

// The custom model sheet's form. `save` is the registry's register; the sheet closes on success.
class AICustomModelSheetModel : public AISheetModel
{
    Q_OBJECT
public:
    using Save = std::function<QCoro::Task<std::optional<ShownText>>(JSONValue)>;

    explicit AICustomModelSheetModel(Save save, QObject *parent = nullptr);

    QString nickname() const { return m_nickname; }
    void setNickname(const QString &text);
    QString provider() const { return m_provider; }
    void setProvider(const QString &id);
    QString modelId() const { return m_modelId; }
    void setModelId(const QString &text);
    QString notes() const { return m_notes; }
    void setNotes(const QString &text);

    bool canRegister() const;
    JSONValue body() const;
    void submit();

private:
    Save m_save;
    QString m_nickname;
    QString m_provider = QStringLiteral("openai");
    QString m_modelId;
    QString m_notes;
};

} // namespace Pelorin
