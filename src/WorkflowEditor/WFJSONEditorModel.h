#pragma once
// The JSON tab's rules: the check that turns a text into a workflow document (shared with the
// editor's save and the history's restore), and the tab's own state over the editor's draft: the
// document's pretty text as last seen, and the problem of the last Apply. The draft itself belongs
// to the editor (it outlives the tab). Main thread.
#include "Shared/JSONValue.h"

#include <QObject>
#include <expected>
#include <functional>
#include <optional>

namespace Pelorin {

class WFJSONEditorModel : public QObject
{
    Q_OBJECT
public:
    // An object with a "steps" array, or the problem: "Invalid JSON: <why> (line L, column C)",
    // "The document must be a JSON object.", "The document needs a "steps" array.".
    static std::expected<JSONValue, QString> parse(const QString &text);
    // The last two rules for a value already parsed; nothing when it passes.
    static std::optional<QString> check(const JSONValue &document);
    // Why a text is not JSON (or holds a number beyond the double range, or nests too deep), with
    // where: "<why> (line L, column C)", 1-based, the column in characters.
    static QString syntaxProblem(const QByteArray &utf8);

    struct Binding
    {
        std::function<JSONValue()> document;
        std::function<void(const JSONValue &)> setDocument; // one "Edit JSON" change
        std::function<std::optional<QString>()> draft;
        std::function<void(const std::optional<QString> &)> setDraft;
    };
    explicit WFJSONEditorModel(Binding binding, QObject *parent = nullptr);

    QString pretty() const { return m_pretty; }
    std::optional<QString> error() const { return m_error; }
    bool hasDraft() const { return m_binding.draft().has_value(); }
    // What the editor shows: the draft, else the pretty text.
    QString text() const;
    QString status() const;

    // The document changed (not the first value): the pretty text follows; draft and error stay.
    void documentChanged();
    void edit(const QString &text);
    void revert();
    void format();
    void apply();

Q_SIGNALS:
    void changed();

private:
    void setError(const std::optional<QString> &error);

    Binding m_binding;
    QString m_pretty;
    std::optional<QString> m_error;
};

} // namespace Pelorin
