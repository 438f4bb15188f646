#pragma once
// The editor sheet's form: what it works on (a new command, an edit, a copy), the fields filled from
// the target's command, the slug and validity rules, and the save that sends one request.
//
// Rules:
// - A save sends at most one request at a time (saving() stays true until the reply is handled).
// - The save runs to its end when the sheet goes: it still hands the reply's id to `onSave`, then
//   touches this model only while it lives. `onSave` guards whatever it touches itself.
// - An edit of a command without an id sends nothing: PUT /commands/ would address the collection.
//
// Main thread only.
#include "Commands/CommandRecords.h"
#include "Runner/RunnerError.h"
#include "Shared/UrlPath.h"

#include <QCoroTask>
#include <QObject>
#include <chrono>
#include <functional>
#include <optional>

namespace Pelorin {

// What a save's answer may say of the command saved: its id, which the page selects.
struct SavedCommand
{
    std::optional<QString> id;

    PELORIN_JSON_READ_RECORD(SavedCommand)
    static constexpr FieldTable fields { field("id", &SavedCommand::id) };
};

class AppModel;

// What the editor works on. `id()` tells presentations apart: a new sheet whenever it changes.
struct CommandEditorTarget
{
    enum class Kind { Edit, Duplicate, Create };
    Kind kind = Kind::Create;
    std::optional<RunnerCommand> command; // Edit and Duplicate

    static CommandEditorTarget edit(RunnerCommand command) { return { Kind::Edit, std::move(command) }; }
    static CommandEditorTarget duplicate(RunnerCommand command)
    {
        return { Kind::Duplicate, std::move(command) };
    }
    static CommandEditorTarget create() { return {}; }

    QString id() const; // the command's id, "dup-" and the id, or "new"
    QString title() const; // "Edit Command" or "New Command"
    bool sendsSlug() const { return kind != Kind::Edit; }
    friend bool operator==(const CommandEditorTarget &, const CommandEditorTarget &) = default;
};

class CommandEditorModel : public QObject
{
    Q_OBJECT
public:
    // Receives the saved command's id as the runner reports it; the sheet waits for it, then closes.
    using OnSave = std::function<QCoro::Task<>(std::optional<QString>)>;

    static constexpr qint64 stepperMinimum = 1;
    static constexpr qint64 stepperMaximum = 100;
    static constexpr std::chrono::seconds requestTimeout { 30 };

    // Fills the form from the target's command.
    CommandEditorModel(AppModel &app, CommandEditorTarget target, OnSave onSave, QObject *parent = nullptr);

    const CommandEditorTarget &target() const { return m_target; }

    QString name() const { return m_name; }
    void setName(const QString &text) { assign(m_name, text); }
    QString slug() const { return m_slug; }
    void setSlug(const QString &text) { assign(m_slug, text); }
    QString description() const { return m_description; }
    void setDescription(const QString &text) { assign(m_description, text); }
    QString instruction() const { return m_instruction; }
    void setInstruction(const QString &text) { assign(m_instruction, text); }
    QString category() const { return m_category; }
    void setCategory(const QString &key) { assign(m_category, key); }
    QString tags() const { return m_tags; }
    void setTags(const QString &text) { assign(m_tags, text); }
    bool loops() const { return m_loops; }
    void setLoops(bool on) { assign(m_loops, on); }
    qint64 maxIterations() const { return m_maxIterations; }
    // The stepper's two buttons: one step, never beyond 1…100; a loaded value outside stays as it
    // is until a step brings it inside.
    bool canStepUp() const { return m_maxIterations < stepperMaximum; }
    bool canStepDown() const { return m_maxIterations > stepperMinimum; }
    void stepUp();
    void stepDown();
    QString condition() const { return m_condition; }
    void setCondition(const QString &text) { assign(m_condition, text); }

    // Parameter rows, told apart by their ids.
    const QList<RunnerCommand::Parameter> &parameters() const { return m_parameters; }
    void addParameter();
    void removeParameter(const QUuid &id);
    void setParameter(const RunnerCommand::Parameter &parameter);

    const std::optional<ShownText> &error() const { return m_error; }
    bool saving() const { return m_saving; }

    // Empty, or lower-case letters, digits and inner hyphens, at least two characters.
    static bool slugValid(const QString &slug);
    bool slugValid() const { return slugValid(m_slug); }
    bool valid() const;
    // The request the save sends.
    QByteArray method() const;
    UrlPath path() const;
    JSONValue body() const;
    // The tags field split at commas, each trimmed of blanks, empty pieces dropped.
    static QStringList splitTags(const QString &text);

    QCoro::Task<> save();

Q_SIGNALS:
    void changed(); // any field
    void parameterRowsChanged(); // a row added or removed
    void savingChanged();
    void errorChanged();
    void finished(); // saved: the sheet closes

private:
    template<typename T> void assign(T &field, const T &value)
    {
        if (field == value)
            return;
        field = value;
        Q_EMIT changed();
    }
    void setSaving(bool saving);

    AppModel &m_app;
    CommandEditorTarget m_target;
    OnSave m_onSave;
    QString m_name;
    QString m_slug;
    QString m_description;
    QString m_instruction;
    QString m_category = QStringLiteral("general");
    QString m_tags;
    QList<RunnerCommand::Parameter> m_parameters;
    bool m_loops = false;
    qint64 m_maxIterations = 5;
    QString m_condition;
    std::optional<ShownText> m_error;
    bool m_saving = false;
};

} // namespace Pelorin
