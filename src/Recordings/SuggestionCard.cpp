/*
 * Builds one card for a suggestion in a single top-to-bottom pass: header, description, steps,
 * reasoning and action row all come from the record given to the constructor. Nothing keeps that
 * record, so a changed suggestion needs a new card. After construction only the open state
 * changes, through setExpanded(), which shows or hides the step rows and the reasoning together
 * and reports the change. The card decides nothing about saving or rejecting: its two buttons just
 * emit signals for the host to act on.
 */
#include "Recordings/SuggestionCard.h"

#include "PelorinKit/Fmt.h"
#include "Shared/CountedWords.h"
#include "Shared/OutsideText.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/Theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace Pelorin {

namespace {

QLabel *suggestionText(const ShownText &text, const QFont &font, const QColor &color = {})
{
    QLabel *label = textLabel(text, 1.0, QFont::Normal, color);
    label->setFont(font);
    return label;
}

} // namespace

std::optional<NamedColor> SuggestionCard::confidenceColor(double confidence)
{
    // The higher bound is tested first, since 0.8 would pass both tests; 0.75 itself is green, 0.6
    // orange and 0.49 gets no colour of its own.
    if (confidence >= 0.75)
        return NamedColor::Green;
    if (confidence >= 0.5)
        return NamedColor::Orange;
    return std::nullopt; // the secondary colour
}

SuggestionCard::SuggestionCard(const RecordingSuggestion &suggestion, bool expanded, QWidget *parent)
    : CardFrame(12, parent)
{
    // The cast is unchecked: it relies on CardFrame having installed a QVBoxLayout, and must
    // change with it if that layout does.
    auto *column = static_cast<QVBoxLayout *>(layout());
    column->setSpacing(8);
    QFont caption = font();
    caption.setPointSizeF(font().pointSizeF() * 0.85);
    // Fixed-width text for the steps, brought to the caption's size so that it sits level with the
    // numbers beside it.
    QFont mono = Theme::callout(font(), true);
    mono.setPointSizeF(caption.pointSizeF());

    auto *header = new QHBoxLayout;
    QFont titleFont = Theme::callout(font());
    titleFont.setWeight(QFont::DemiBold);
    QLabel *title = suggestionText(suggestion.title.wrapped(), titleFont);
    title->setWordWrap(true);
    header->addWidget(title, 1, Qt::AlignTop);
    const std::optional<NamedColor> tint = confidenceColor(suggestion.confidence);
    // A confidence that isn't finite is passed on as no value, so the formatter never gets a NaN
    // or an infinity to write out.
    m_confidence = suggestionText(
        ShownText::ours(Fmt::percent(
            std::isfinite(suggestion.confidence) ? std::optional(suggestion.confidence) : std::nullopt)),
        caption, tint ? Theme::color(*tint) : Theme::secondaryLabel());
    m_confidence->setToolTip(tr("Confidence"));
    header->addWidget(m_confidence, 0, Qt::AlignTop);
    column->addLayout(header);

    if (!suggestion.description.isEmpty()) {
        QLabel *description = suggestionText(
            suggestion.description.wrapped(), Theme::callout(font()), Theme::secondaryLabel());
        description->setWordWrap(true);
        column->addWidget(description);
    }

    m_toggle = new QToolButton;
    m_toggle->setText(counted(suggestion.steps.size(), u"step", u"steps"));
    m_toggle->setFont(caption);
    m_toggle->setAutoRaise(true);
    m_toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toggle->setArrowType(Qt::RightArrow);
    // A click takes the same path as a call from the host, so arrow, rows and signal stay in step
    // however the card is opened.
    connect(m_toggle, &QToolButton::clicked, this, [this] { setExpanded(!m_expanded); });
    column->addWidget(m_toggle);

    m_steps = new QWidget;
    auto *rows = new QGridLayout(m_steps);
    rows->setContentsMargins(0, 4, 0, 0);
    rows->setHorizontalSpacing(6);
    rows->setVerticalSpacing(3);
    // One grid row per step, numbered from 1: the number in column 0, the step's line in column 1,
    // its confidence in column 2.
    for (qsizetype i = 0; i < suggestion.steps.size(); ++i) {
        rows->addWidget(suggestionText(ShownText::ours(QStringLiteral("%1.").arg(i + 1)), caption,
                            Theme::tertiaryLabel()),
            int(i), 0, Qt::AlignTop);
        QLabel *step = suggestionText(
            // The step's own texts are in its line, each isolated; the line is bounded as a whole.
            OutsideText::shownPart(RecordingSuggestion::describe(suggestion.steps[i])), mono);
        step->setWordWrap(true);
        step->setMaximumHeight(QFontMetrics(mono).lineSpacing() * 2 + 2); // two lines at most
        rows->addWidget(step, int(i), 1, Qt::AlignTop);
        // The confidences may be fewer than the steps: with 5 steps and 3 confidences, rows 0 to 2
        // get a percentage and the last two leave column 2 empty. Without this check the lookup
        // would run past the list.
        if (i < suggestion.stepConfidences.size()) {
            QFont small = caption;
            small.setPointSizeF(caption.pointSizeF() * 0.9);
            rows->addWidget(suggestionText(ShownText::ours(Fmt::percent(suggestion.stepConfidences[i])),
                                small, Theme::tertiaryLabel()),
                int(i), 2, Qt::AlignTop | Qt::AlignRight);
        }
    }
    rows->setColumnStretch(1, 1);
    column->addWidget(m_steps);

    // Without reasoning no label is made and m_reasoning stays null, which setExpanded() has to
    // allow for.
    if (!suggestion.reasoning.isEmpty()) {
        QFont italic = caption;
        italic.setItalic(true);
        m_reasoning = suggestionText(suggestion.reasoning.wrapped(), italic, Theme::secondaryLabel());
        m_reasoning->setWordWrap(true);
        column->addWidget(m_reasoning);
    }

    const bool approved = suggestion.status == u"approved";
    auto *actions = new QHBoxLayout;
    m_saved
        = suggestionText(ShownText::ours(tr("Saved as workflow")), caption, Theme::color(NamedColor::Green));
    m_saved->setVisible(approved);
    auto *check = new QLabel;
    check->setPixmap(Icons::pixmap(
        QStringLiteral("checkmark.circle.fill"), 12, Theme::color(NamedColor::Green), devicePixelRatioF()));
    check->setVisible(approved);
    actions->addWidget(check);
    actions->addWidget(m_saved);
    actions->addStretch(1);
    m_dismiss = new QPushButton(tr("Dismiss"));
    connect(m_dismiss, &QPushButton::clicked, this, &SuggestionCard::rejectRequested);
    m_save = new QPushButton(approved ? tr("Save Again…") : tr("Save as Workflow…"));
    m_save->setDefault(true);
    // A suggestion without steps has nothing to make a workflow from; it can still be dismissed.
    m_save->setEnabled(!suggestion.steps.isEmpty());
    connect(m_save, &QPushButton::clicked, this, &SuggestionCard::saveRequested);
    actions->addWidget(m_dismiss);
    actions->addWidget(m_save);
    column->addLayout(actions);

    m_expanded = !expanded; // so that the call below applies
    setExpanded(expanded);
}

// Does nothing when the state is already the one asked for, so expandedChanged means a real change
// and a host that writes the state back from the signal causes no loop.
void SuggestionCard::setExpanded(bool expanded)
{
    if (m_expanded == expanded)
        return;
    m_expanded = expanded;
    m_toggle->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    m_steps->setVisible(expanded);
    if (m_reasoning)
        m_reasoning->setVisible(expanded);
    Q_EMIT expandedChanged(expanded);
}

} // namespace Pelorin

#include "moc_SuggestionCard.cpp"
