#pragma once
// A prompt template as the runner stores it: a name, an optional description and the prompt text,
// whose placeholders are names between double braces ("{{customer}}"), filled in when it is used.
// AITemplateEditorModel is the state of the sheet that writes one; the caller saves it.
#include "Settings/AI/AISheetModel.h"
#include "Shared/JSONDecoder.h"
#include "Shared/JSONValue.h"
#include "Shared/Outside.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>

namespace Pelorin {

struct AIPromptTemplate
{
    Outside id; // the row's: the runner's id, or a new upper-case UUID when it sent none
    std::optional<Outside> runnerId; // the runner's id: the only one a request names
    Outside name;
    Outside description;
    Outside content;
    QList<Outside> variables;
    qint64 version = 1;
    std::optional<QDateTime> updatedAt;

    // One element of the runner's list; a member left out gets its default ("Untitled" for the
    // name, version 1), one of the wrong type fails the template, except the variables, which read
    // as no names.
    static AIPromptTemplate decode(JSONDecoder &decoder);

    friend bool operator==(const AIPromptTemplate &, const AIPromptTemplate &) = default;
};

namespace AITemplateVars {

// The runner's list: an array of texts, or a text that holds one, numbers and booleans as their
// text and other elements left out; no names for anything else.
QStringList parse(const JSONValue &value);
// The placeholder names of `text`, each once, in order of first use. Names take letters, marks,
// digits and connector punctuation of any script; "{{a b}}" and "{{a-b}}" are no placeholders.
QStringList detect(const QString &text);
// The names as the template's variables.
QList<Outside> names(const QStringList &texts);
// The variables as the runner stores them.
QStringList wires(const QList<Outside> &variables);

} // namespace AITemplateVars

// The editor sheet's state. `save` is the caller's: it gets the finished template and answers
// nothing on success or the message to show. The save goes on when the sheet closes early; its
// result then goes nowhere.
class AITemplateEditorModel : public AISheetModel
{
    Q_OBJECT
public:
    using Save = std::function<QCoro::Task<std::optional<ShownText>>(AIPromptTemplate)>;

    AITemplateEditorModel(AIPromptTemplate draft, bool isNew, Save save, QObject *parent = nullptr);

    const AIPromptTemplate &draft() const { return m_draft; }
    void setName(const QString &name);
    void setDescription(const QString &description);
    void setContent(const QString &content);
    bool isNew() const { return m_isNew; }

    QString confirmTitle() const;
    bool canSave() const;
    // The line under the prompt: its variables, or how to write one.
    QString footer() const;

    // Saves with the variables of the content; closeRequested() follows a success.
    void submit();

private:
    AIPromptTemplate m_draft;
    bool m_isNew;
    Save m_save;
};

} // namespace Pelorin
