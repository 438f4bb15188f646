#pragma once
// Saving one AI suggestion as a library workflow: the editable name and description, then save():
// the runner validates the built document, the kept document goes into the library folder and is
// registered with the runner, and `onSaved` runs (the viewer marks the suggestion approved).
//
// Rules:
// - The id is "wf_" + a slug of the name (ASCII letters and digits, "-" between runs, at most 40)
//   + "_" + the seconds of now; when the library holds that id already, "_2", "_3"… follow.
// - The validator's "workflow" is kept only when it is an object, and then with the built id.
// - A rejected validation or a failed write ends the save with `error` and registers nothing; a
//   failed register still counts as saved, with the runner's message as `registerError`.
// - The file and the register request go on after the sheet closes; only `onSaved` and this
//   model's own state need the model alive.
//
// Main thread.
#include "Recordings/RecordingRecords.h"
#include "Shared/ShownText.h"

#include <QCoroTask>
#include <QObject>
#include <functional>
#include <optional>

namespace Pelorin {

class AppModel;

class SaveWorkflowModel : public QObject
{
    Q_OBJECT
public:
    static constexpr int nameLimit = 200;
    static constexpr int descriptionLimit = 1000;
    static constexpr int slugLimit = 40;

    SaveWorkflowModel(AppModel &app, RecordingSuggestion suggestion, std::function<QCoro::Task<>()> onSaved,
        QObject *parent = nullptr);

    const RecordingSuggestion &suggestion() const { return m_suggestion; }
    const QString &name() const { return m_name; }
    void setName(const QString &name);
    const QString &description() const { return m_description; }
    void setDescription(const QString &description);
    bool saving() const { return m_saving; }
    bool canSave() const; // not saving and a name that is not only blanks
    const std::optional<ShownText> &error() const { return m_error; }
    const std::optional<ShownText> &registerError() const { return m_registerError; }
    const std::optional<QString> &savedPath() const { return m_savedPath; }
    // The library folder as shown: the home folder as "~".
    static QString savedToText();

    QCoro::Task<> save();

    // The pieces of the document, pure.
    static QString slug(const QString &name);
    static QString workflowId(const QString &name, qint64 seconds);
    static JSONValue document(
        const QString &id, const QString &name, const QString &description, const QList<JSONValue> &steps);
    // The validator's workflow when it is an object (with `id`), else `built`.
    static JSONValue kept(const JSONValue &reply, const JSONValue &built, const QString &id);
    // `id`, or the first of id_2, id_3… that `taken` does not hold.
    static QString freeId(const QString &id, const QSet<QString> &taken);

Q_SIGNALS:
    void changed();

private:
    AppModel &m_app;
    RecordingSuggestion m_suggestion;
    std::function<QCoro::Task<>()> m_onSaved;
    QString m_name;
    QString m_description;
    bool m_saving = false;
    std::optional<ShownText> m_error;
    std::optional<ShownText> m_registerError;
    std::optional<QString> m_savedPath;
};

} // namespace Pelorin
