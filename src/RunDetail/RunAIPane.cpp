/*
 * Shows the four AI sections as cards and rebuilds a card's body each time the model reports that
 * section changed. The constructor makes the fixed frame of cards and reload buttons, connects the
 * model, draws each section once and then starts the loads. sync() empties one body and refills it
 * from the model's error, reply and loading state; fill() lays out a reply, using suggestionList()
 * for the rows that two of the sections share. Replaced widgets live on until the event loop
 * deletes them, so they carry a "deleting" property that texts() uses to pass over them.
 */
#include "RunDetail/RunAIPane.h"

#include "RunDetail/RunDetailKit.h"
#include "RunDetail/RunDetailModel.h"
#include "Shared/OutsideText.h"
#include "Widgets/Cards.h"
#include "Widgets/EmptyState.h"
#include "Widgets/Icons.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/Pointer.h"
#include "Widgets/Theme.h"
#include "Widgets/TileGrid.h"
#include "Workflows/WFTagViews.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

// Plain text is forced because a QLabel otherwise guesses the format, and text from the runner
// that looks like markup would be rendered instead of shown as written.
QLabel *aiText(const QString &text, bool selectable = false)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (selectable)
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Changes the label's own copy of the palette, so that its other roles stay as they were.
// WindowText is the role a label draws its text with by default.
void aiColor(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

} // namespace

RunAIPane::RunAIPane(RunDetailModel &page, QWidget *parent)
    : QWidget(parent)
    , m_model(page.dependencies().runner, page.runId())
{
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    const QHash<QString, QString> titles { { QStringLiteral("quality"), tr("Quality score") },
        { QStringLiteral("blame"), tr("Blame") }, { QStringLiteral("postmortem"), tr("Postmortem") },
        { QStringLiteral("suggestions"), tr("Suggestions") } };
    QHash<QString, SectionCard *> cards;
    // The bodies and reload buttons are stored by section name, which is how sync() finds them
    // when the model's signal arrives. The cards are needed only while the page is laid out.
    for (const QString &section : RunAI::sections) {
        auto *body = new QWidget;
        // sync() casts each body's layout to QVBoxLayout without a check, so it has to be this
        // type.
        new QVBoxLayout(body);
        body->layout()->setContentsMargins(0, 0, 0, 0);
        auto *reload = new QToolButton;
        reload->setAutoRaise(true);
        reload->setToolTip(tr("Analyze again"));
        reload->setIcon(Icons::get(QStringLiteral("arrow.clockwise")));
        setPointer(reload);
        // The section is captured by value, as the loop variable is gone by the time of a click.
        connect(reload, &QToolButton::clicked, this, [this, section] { m_model.load(section); });
        m_bodies.insert(section, body);
        m_reloads.insert(section, reload);
        cards.insert(section, new SectionCard(ShownText::ours(titles.value(section)), body, reload));
    }
    auto *pair = new QWidget;
    auto *row = new AdaptiveRowLayout(720, 16, pair);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(cards.value(QStringLiteral("quality")));
    row->addWidget(cards.value(QStringLiteral("blame")));
    column->addWidget(pair);
    column->addWidget(cards.value(QStringLiteral("postmortem")));
    column->addWidget(cards.value(QStringLiteral("suggestions")));
    column->addStretch(1);
    scroll->setWidget(content);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    // Connected before start(), which emits changed() as it marks each section loading. The loop
    // then draws sections that start() may not touch, such as the postmortem of a run that didn't
    // fail, which would otherwise stay blank.
    connect(&m_model, &RunAIModel::changed, this, &RunAIPane::sync);
    for (const QString &section : RunAI::sections)
        sync(section);
    // When the page has no run yet the status is empty, so the postmortem isn't requested
    // automatically.
    m_model.start(page.run() ? page.run()->status.wire() : QString());
}

// Shows one of these: the reply, with any error above it; the error alone; a busy row; or the
// button that starts the first analysis. The whole body is rebuilt each time, so no widget state
// carries over from one call to the next.
void RunAIPane::sync(const QString &section)
{
    QWidget *body = m_bodies.value(section);
    if (!body)
        return;
    auto *layout = static_cast<QVBoxLayout *>(body->layout());
    // Later, not now: the button that asked for this may be among them.
    const auto retire = [](QWidget *widget) {
        // Marked and hidden at once, since the widget remains a child of the body until the
        // deferred deletion runs and would otherwise still be seen beside its replacement.
        widget->setProperty("deleting", true);
        widget->hide();
        widget->deleteLater();
        // texts() walks all descendants and looks only at each widget's own property, so the mark
        // has to be on every one of them, not just on the top widget.
        for (QWidget *child : widget->findChildren<QWidget *>())
            child->setProperty("deleting", true);
    };
    // takeAt() hands the item over to the caller, so each is deleted here. Deleting an item
    // doesn't delete its widget, which is why widgets are retired separately.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            retire(widget);
        if (QLayout *inner = item->layout()) {
            // Rows added straight to the body are one layout deep, and this clears just that
            // depth. Anything nested further belongs inside a widget of its own, as in
            // suggestionList(), whose contents go when that widget does.
            while (QLayoutItem *child = inner->takeAt(0)) {
                if (child->widget())
                    retire(child->widget());
                delete child;
            }
        }
        delete item;
    }
    const bool loading = m_model.isLoading(section);
    // Only the icon and the tooltip tell of the loading; the button stays enabled, and a click
    // during a load starts a newer one that takes over.
    m_reloads.value(section)->setIcon(Icons::get(
        loading ? QStringLiteral("arrow.triangle.2.circlepath") : QStringLiteral("arrow.clockwise")));
    m_reloads.value(section)->setToolTip(loading ? tr("Analyzing…") : tr("Analyze again"));
    const std::optional<ShownText> error = m_model.error(section);
    if (error) {
        // Over an earlier reply, the failed reload is named, and the reply stays.
        const bool shown = m_model.reply(section).has_value();
        QLabel *text = aiText(shown ? OutsideText::sentence(tr("Couldn't refresh: %1"), *error) : *error);
        text->setFont(Theme::callout(font()));
        aiColor(text, Theme::color(NamedColor::Orange));
        auto *row = new QHBoxLayout;
        row->addWidget(text, 1);
        // While the section is loading again the old error stays in view, but without a Retry, as
        // the retry is already running.
        if (!loading) {
            auto *retry = new QPushButton(tr("Retry"));
            setPointer(retry);
            // Retries every failed section, not only this one.
            connect(retry, &QPushButton::clicked, &m_model, &RunAIModel::retryFailed);
            row->addWidget(retry, 0, Qt::AlignTop);
        }
        layout->addLayout(row);
    }
    // Comes before the error and loading cases, so a reload leaves the earlier reply in place
    // instead of blanking the card.
    if (const std::optional<RunAI::Card> reply = m_model.reply(section)) {
        fill(layout, section, *reply);
        return;
    }
    // Without a reply the error row stands alone; its Retry takes the place of the analyze button.
    if (error)
        return;
    if (loading) {
        auto *row = new QHBoxLayout;
        row->addWidget(new BusyIndicator(16));
        row->addWidget(RunDetailKit::secondary(tr("Analyzing…")));
        row->addStretch(1);
        layout->addLayout(row);
        return;
    }
    // Reached with no reply, no error and no load: a section not started yet, or one whose first
    // load was cancelled.
    auto *analyze = new QPushButton(RunAI::analyzeLabel(section));
    setPointer(analyze);
    connect(analyze, &QPushButton::clicked, this, [this, section] { m_model.load(section); });
    layout->addWidget(analyze, 0, Qt::AlignLeft);
}

// Appends to a body that sync() has already emptied and that may hold an error row at the top, so
// it only ever adds. Parts the reply lacks are mostly left out, while the score, the blame heading
// and the postmortem have texts that stand in for them.
void RunAIPane::fill(QVBoxLayout *layout, const QString &section, const RunAI::Card &reply)
{
    if (section == u"quality") {
        auto *row = new QHBoxLayout;
        QLabel *score = aiText(RunAI::scoreText(reply));
        QFont big = score->font();
        big.setPointSizeF(30);
        big.setWeight(QFont::DemiBold);
        score->setFont(big);
        // aiText() turns wrapping on; the score is a single figure that should keep its natural
        // width beside the "/ 100".
        score->setWordWrap(false);
        aiColor(score, Theme::color(RunAI::scoreColor(reply)));
        row->addWidget(score, 0, Qt::AlignBaseline);
        row->addWidget(RunDetailKit::secondary(QStringLiteral("/ 100")), 0, Qt::AlignBaseline);
        row->addStretch(1);
        layout->addLayout(row);
        for (const RunAI::Dimension &dimension : RunAI::dimensions(reply)) {
            auto *line = new QHBoxLayout;
            QLabel *name = aiText(dimension.label);
            name->setFont(Theme::callout(font()));
            auto *bar = new QProgressBar;
            bar->setRange(0, 100);
            // The bar takes whole numbers, so 87.6 fills it to 87. The clamped value is used
            // because QProgressBar ignores a value outside its range, which would leave the bar
            // unset.
            bar->setValue(int(dimension.bar));
            bar->setTextVisible(false);
            bar->setFixedWidth(120);
            bar->setMaximumHeight(8);
            QLabel *value = aiText(QString::number(dimension.value));
            value->setWordWrap(false);
            // Each dimension is a row layout of its own, with no grid to align them. The fixed
            // widths of bar and number are what make the columns line up from row to row.
            value->setFixedWidth(30);
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            line->addWidget(name, 1);
            line->addWidget(bar);
            line->addWidget(value);
            layout->addLayout(line);
        }
    } else if (section == u"blame") {
        QLabel *title = aiText(RunAI::blameTitle(reply));
        QFont font = title->font();
        font.setPointSizeF(font.pointSizeF() * 1.25);
        font.setWeight(QFont::DemiBold);
        title->setFont(font);
        layout->addWidget(title);
        // Absent confidence gives no line at all, rather than one reading as zero.
        if (const std::optional<QString> confidence = RunAI::confidenceText(reply))
            layout->addWidget(RunDetailKit::secondary(*confidence, true));
        if (reply.reason) {
            QLabel *text = RunDetailKit::secondary(reply.reason->wrapped());
            text->setWordWrap(true);
            layout->addWidget(text);
        }
    } else if (section == u"postmortem") {
        if (reply.clusterLabel)
            layout->addWidget(
                new WFTagPill(*reply.clusterLabel, Theme::color(NamedColor::Red)), 0, Qt::AlignLeft);
        // Selectable, like the failure cause below, so that the text can be copied out. One of its
        // three texts is always there, so this label is added even for an empty reply.
        layout->addWidget(aiText(RunAI::postmortemText(reply), true));
        if (reply.failureCause) {
            layout->addSpacing(4);
            layout->addWidget(RunDetailKit::caption(tr("Failure cause"), true));
            QLabel *text = aiText(reply.failureCause->wrapped(), true);
            text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
            text->setForegroundRole(QPalette::PlaceholderText);
            layout->addWidget(text);
        }
        // With no suggestions this adds an empty widget and says nothing, whereas the suggestions
        // section below has a line for that case.
        layout->addWidget(suggestionList(reply.suggestions.value_or(QList<RunAI::Suggestion>())));
    } else {
        const QList<RunAI::Suggestion> items = reply.suggestions.value_or(QList<RunAI::Suggestion>());
        if (items.isEmpty())
            layout->addWidget(new EmptyLine(ShownText::ours(tr("No suggestions for this run."))));
        else
            layout->addWidget(suggestionList(items));
    }
}

// Returns a widget rather than a layout, so that sync() can retire the whole list as one item
// however deep its rows are nested. It has no parent yet; the layout it is added to gives it one.
QWidget *RunAIPane::suggestionList(const QList<RunAI::Suggestion> &items)
{
    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    for (const RunAI::Suggestion &item : items) {
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(RunDetailKit::symbolLabel(
                           QStringLiteral("lightbulb"), [] { return Theme::color(NamedColor::Yellow); }, 14),
            0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        QLabel *title = aiText(item.title.wrapped());
        title->setFont(Theme::callout(font()));
        texts->addWidget(title);
        if (item.detail) {
            QLabel *detail = RunDetailKit::secondary(item.detail->wrapped(), true);
            detail->setWordWrap(true);
            texts->addWidget(detail);
        }
        // The stretch gives the texts all the width the symbol leaves, which the wrapped title and
        // detail need.
        row->addLayout(texts, 1);
        column->addLayout(row);
    }
    return list;
}

// Collects the texts now in a section's body: labels that aren't empty, push buttons and tag
// pills. The search is recursive, so the rows inside suggestionList() are included. The reload
// button is a QToolButton and isn't among the kinds collected. An unknown section gives an empty
// list.
QStringList RunAIPane::texts(const QString &section) const
{
    QStringList out;
    if (QWidget *body = m_bodies.value(section))
        for (QWidget *widget : body->findChildren<QWidget *>()) {
            // Just after a sync() the old and the new widgets are both children of the body;
            // without this test the replaced texts would be listed as well.
            if (widget->property("deleting").toBool())
                continue;
            if (auto *label = qobject_cast<QLabel *>(widget); label && !label->text().isEmpty())
                out.append(label->text());
            else if (auto *button = qobject_cast<QPushButton *>(widget))
                out.append(button->text());
            else if (auto *pill = qobject_cast<WFTagPill *>(widget))
                out.append(pill->name());
        }
    return out;
}

} // namespace Pelorin

#include "moc_RunAIPane.cpp"
