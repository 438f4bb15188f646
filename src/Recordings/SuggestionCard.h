#pragma once
// One AI workflow suggestion in the viewer's AI tab: its title and confidence, its description,
// the steps behind a disclosure (each with its confidence where the runner gave one) and, while
// open, the reasoning; then "Dismiss" and "Save as Workflow…" ("Save Again…" once saved). The card
// starts closed; the host keeps the open state across updates of the same suggestion.
#include "Recordings/RecordingRecords.h"
#include "Shared/NamedColor.h"

#include "Widgets/Cards.h"

class QLabel;
class QPushButton;
class QToolButton;

namespace Pelorin {

class SuggestionCard : public CardFrame
{
    Q_OBJECT
public:
    explicit SuggestionCard(
        const RecordingSuggestion &suggestion, bool expanded = false, QWidget *parent = nullptr);

    bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    // At least 0.75 green, at least 0.5 orange, else (a NaN too) the secondary colour; never clamped.
    static std::optional<NamedColor> confidenceColor(double confidence);

    QLabel *confidenceLabel() const { return m_confidence; }
    QToolButton *stepsToggle() const { return m_toggle; }
    QWidget *stepRows() const { return m_steps; }
    QLabel *reasoningLabel() const { return m_reasoning; } // null without reasoning
    QLabel *savedLabel() const { return m_saved; }
    QPushButton *dismissButton() const { return m_dismiss; }
    QPushButton *saveButton() const { return m_save; }

Q_SIGNALS:
    void saveRequested();
    void rejectRequested();
    void expandedChanged(bool expanded);

private:
    bool m_expanded = false;
    QLabel *m_confidence;
    QToolButton *m_toggle;
    QWidget *m_steps;
    QLabel *m_reasoning = nullptr;
    QLabel *m_saved;
    QPushButton *m_dismiss;
    QPushButton *m_save;
};

} // namespace Pelorin
