#pragma once
// The AI tab: the Quality score and Blame cards side by side (stacked when narrow), then the
// Postmortem and the Suggestions. Each card shows its reply, else its error text, else
// "Analyzing…", else its Analyze (or Write Postmortem) button; the header button analyses again.
// Main thread.
#include "RunDetail/RunAIModel.h"

#include <QHash>
#include <QWidget>

class QToolButton;
class QVBoxLayout;

namespace Pelorin {

class RunDetailModel;

class RunAIPane : public QWidget
{
    Q_OBJECT
public:
    explicit RunAIPane(RunDetailModel &page, QWidget *parent = nullptr);

    RunAIModel &model() { return m_model; }
    QWidget *card(const QString &section) const { return m_bodies.value(section); }
    QToolButton *reloadButton(const QString &section) const { return m_reloads.value(section); }
    // The texts shown in a card, in order (for tests and accessibility).
    QStringList texts(const QString &section) const;
    // The page's Refresh: the sections shown, read again.
    void reload() { m_model.reload(); }

private:
    void sync(const QString &section);
    void fill(QVBoxLayout *layout, const QString &section, const RunAI::Card &reply);
    QWidget *suggestionList(const QList<RunAI::Suggestion> &items);

    RunAIModel m_model;
    QHash<QString, QWidget *> m_bodies;
    QHash<QString, QToolButton *> m_reloads;
};

} // namespace Pelorin
