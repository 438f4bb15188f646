/*
 * Builds the three cards of the tab once and then keeps them in step with the BetaReportAIModel it
 * owns. Clicks start the model's coroutines; the model answers through its changed signal, and
 * sync() repaints from the model's current state without knowing what changed. Since changed also
 * fires when busy flips and when the version is edited, the clusters and texts last written are
 * kept and compared, so the costly parts are rebuilt on a real difference. The constructor
 * connects the signal and runs sync() before it starts the model, so the tab has its first look
 * before a reply arrives.
 */
#include "BetaTesting/BetaReportAI.h"

#include "AppModel/AppModel.h"
#include "BetaTesting/BetaReportAIModel.h"
#include "PelorinKit/Fmt.h"
#include "PelorinKit/InlineMarkdown.h"
#include "Shared/CountedWords.h"
#include "Shared/OutsideText.h"
#include "Shared/TaskRunner.h"
#include "Widgets/Cards.h"
#include "Widgets/ChatText.h"
#include "Widgets/EditSheet.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/Icons.h"
#include "Widgets/InlineText.h"
#include "Widgets/Labels.h"
#include "Widgets/LoadingOverlay.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

namespace Pelorin {

namespace {

// The plain text format is set outright because a QLabel otherwise guesses, and would render a
// text that looks like markup.
QLabel *aiHint(const QString &text)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// Comes back without a text: syncButton() gives the action buttons theirs, textWithCopy() sets its
// own.
QPushButton *aiButton()
{
    auto *button = new QPushButton;
    QFont font = button->font();
    font.setPointSizeF(font.pointSizeF() * 0.9);
    button->setFont(font);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The rendered text and, under it, "Copy" at the trailing edge, which copies the raw Markdown.
QWidget *textWithCopy(ChatText *&text, const std::function<QString()> &raw)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    text = new ChatText;
    layout->addWidget(text);
    auto *copy = aiButton();
    copy->setText(QObject::tr("Copy"));
    // The button is also the connection's context, so the captured closure goes with it. raw is
    // called at the click, not now, so Copy takes the text that stands then.
    QObject::connect(
        copy, &QPushButton::clicked, copy, [raw] { QGuiApplication::clipboard()->setText(raw()); });
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(copy);
    layout->addLayout(row);
    return box;
}

// A button with the small spinner that stands before it while its action runs.
QWidget *withSpinner(QPushButton *button, BusyIndicator *&spinner)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // Handed out through the reference, since syncButton() shows and hides it later. The member it
    // fills is null until this has run.
    spinner = new BusyIndicator(12);
    spinner->hide();
    row->addWidget(spinner);
    row->addWidget(button);
    return box;
}

// One cluster as two lines: the label with its facts at the trailing edge, and the summary below.
// The row is a snapshot without links to the model; sync() replaces it when the clusters differ.
QWidget *clusterRow(const BetaReportAIModel::Cluster &cluster)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto *line = new QHBoxLayout;
    // A long label ends in "…" rather than widening the report; the facts stay at the row's end.
    auto *label = new ElidedLabel(cluster.label ? cluster.label->shown(OutsideText::shownLimit, 1)
                                                : ShownText::ours(QObject::tr("Cluster")));
    if (cluster.label)
        label->setToolTip(cluster.label->toolTip());
    QFont bold = label->font();
    bold.setWeight(QFont::DemiBold);
    label->setFont(bold);
    line->addWidget(label, 1);
    QString facts = counted(cluster.findings, u"finding", u"findings");
    // Tests presence, not value: a confidence of 0 is still written out. Without one the caption
    // is the count alone.
    if (cluster.confidence)
        facts += u"  " + Fmt::percent(cluster.confidence);
    auto *caption = aiHint(facts);
    QFont small = caption->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    caption->setFont(small);
    // aiHint() turns wrapping on; left on, the caption could break over several lines beside the
    // label, which takes the spare width.
    caption->setWordWrap(false);
    line->addWidget(caption);
    layout->addLayout(line);
    auto *summary = new QLabel(cluster.summary.wrapped());
    // The summary is the runner's text, so it too is kept from being read as rich text.
    summary->setTextFormat(Qt::PlainText);
    summary->setWordWrap(true);
    summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(summary);
    return box;
}

} // namespace

BetaReportAI::BetaReportAI(AppModel &app, const BetaRun &run, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_model(new BetaReportAIModel(app, run, this))
    , m_banner(new ErrorBanner(QStringLiteral("BetaTesting/BetaReportView.cpp")))
    , m_cluster(aiButton())
    , m_postmortem(aiButton())
    , m_notes(aiButton())
    , m_version(new QLineEdit)
    , m_clusters(new QWidget)
    , m_clusterHint(aiHint(tr("Groups findings that likely share one underlying cause.")))
    , m_postmortemHint(aiHint(QString()))
    , m_notesHint(aiHint(tr("Drafts notes from findings marked Fixed or Verified across the last 10 runs.")))
{
    // A guarded pointer, copied into the closures of the banner and the Copy buttons. Each tests
    // it before use, so a call after the model has gone does nothing or copies an empty text.
    QPointer<BetaReportAIModel> model(m_model);
    m_banner->setRetry([model] {
        if (model)
            model->retry();
    });
    // Started from a button, an action runs to its end even if the tab goes meanwhile.
    connect(m_cluster, &QPushButton::clicked, this, [this] { detach(m_model->clusterFindings()); });
    connect(m_postmortem, &QPushButton::clicked, this, [this] { detach(m_model->generatePostmortem()); });
    connect(m_notes, &QPushButton::clicked, this, [this] { detach(m_model->draftReleaseNotes()); });
    m_version->setPlaceholderText(tr("Version"));
    markNotAnEdit(m_version); // the next release notes' version, an action's argument: nothing is saved
    m_version->setFixedWidth(90);
    // textEdited fires for the user's typing and not for setText(). sync() doesn't write to the
    // field either, so the changed signal that each edit causes can't move the cursor.
    connect(m_version, &QLineEdit::textEdited, m_model, &BetaReportAIModel::setVersion);

    // This layout holds cluster rows and nothing else, which lets sync() empty it completely. The
    // hint therefore sits beside m_clusters, not in it.
    m_clusterRows = new QVBoxLayout(m_clusters);
    m_clusterRows->setContentsMargins(0, 0, 0, 0);
    m_clusterRows->setSpacing(10);
    auto *clusterContent = new QWidget;
    auto *clusterLayout = new QVBoxLayout(clusterContent);
    clusterLayout->setContentsMargins(0, 0, 0, 0);
    clusterLayout->addWidget(m_clusterHint);
    clusterLayout->addWidget(m_clusters);

    // textWithCopy() creates the view and fills m_postmortemText, so it must run before the loop
    // below connects both views' links. The closure takes wire(), the whole text, where write()
    // shows a start of it.
    m_postmortemBox = textWithCopy(m_postmortemText,
        [model] { return model ? model->postmortem().value_or(Outside()).wire() : QString(); });
    auto *postmortemContent = new QWidget;
    auto *postmortemLayout = new QVBoxLayout(postmortemContent);
    postmortemLayout->setContentsMargins(0, 0, 0, 0);
    postmortemLayout->addWidget(m_postmortemHint);
    postmortemLayout->addWidget(m_postmortemBox);

    m_notesBox = textWithCopy(m_notesText,
        [model] { return model ? model->releaseNotes().value_or(Outside()).wire() : QString(); });
    auto *notesContent = new QWidget;
    auto *notesLayout = new QVBoxLayout(notesContent);
    notesLayout->setContentsMargins(0, 0, 0, 0);
    notesLayout->addWidget(m_notesHint);
    notesLayout->addWidget(m_notesBox);
    auto *notesAccessory = new QWidget;
    auto *accessoryLayout = new QHBoxLayout(notesAccessory);
    accessoryLayout->setContentsMargins(0, 0, 0, 0);
    accessoryLayout->addWidget(m_version);
    accessoryLayout->addWidget(withSpinner(m_notes, m_notesSpinner));

    for (ChatText *text : { m_postmortemText, m_notesText })
        connect(text, &ChatText::linkActivated, this,
            [this](const QString &href) { m_app.openInBrowser(QUrl(href)); });

    // The banner, the cards and their contents were made without a parent; adding them to a layout
    // that ends in this widget gives them one.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(m_banner);
    layout->addWidget(new SectionCard(ShownText::ours(tr("Root-cause clusters")), clusterContent,
        withSpinner(m_cluster, m_clusterSpinner)));
    layout->addWidget(new SectionCard(ShownText::ours(tr("Postmortem")), postmortemContent,
        withSpinner(m_postmortem, m_postmortemSpinner)));
    layout->addWidget(new SectionCard(ShownText::ours(tr("Release notes")), notesContent, notesAccessory));
    layout->addStretch(1);

    // Connected before start(), so no change of the load goes unseen. By now withSpinner() has
    // filled all three spinner members, which sync() uses unchecked.
    connect(m_model, &BetaReportAIModel::changed, this, &BetaReportAI::sync);
    sync();
    m_model->start();
}

void BetaReportAI::syncButton(
    QPushButton *button, BusyIndicator *spinner, const QString &key, const QString &title)
{
    // An empty busy equals no key. While it is "notes", the notes button reads "Working…" with its
    // spinner and no icon; the other two keep title and icon but are disabled as well.
    const std::optional<QString> &busy = m_model->busy();
    const bool working = busy == key;
    spinner->setVisible(working);
    button->setText(working ? tr("Working…") : title);
    button->setIcon(working ? QIcon() : Icons::get(QStringLiteral("sparkles")));
    button->setEnabled(!busy);
}

void BetaReportAI::write(ChatText *view, const Outside &text)
{
    // Its start: a megabyte parsed and laid out would hold the window; Copy takes the whole.
    const QString markdown = text.shown(OutsideText::detailLimit, OutsideText::detailLines);
    QTextDocument *document = view->document();
    document->clear();
    // Made after clear(), so it starts in an empty document. The formats take the view's palette
    // as it is at this moment.
    QTextCursor cursor(document);
    InlineText::RunFormats formats(QTextCharFormat(), view->palette());
    InlineText::insertRuns(cursor, InlineMarkdown::parse(markdown), formats);
    // Comes last, once the document stands whole.
    view->documentWritten();
}

void BetaReportAI::sync()
{
    const QList<BetaReportAIModel::Cluster> &clusters = m_model->clusters();
    syncButton(m_cluster, m_clusterSpinner, QStringLiteral("clusters"),
        clusters.isEmpty() ? tr("Cluster Findings") : tr("Re-cluster"));
    syncButton(m_postmortem, m_postmortemSpinner, QStringLiteral("postmortem"),
        m_model->postmortem() ? tr("Regenerate") : tr("Generate"));
    syncButton(m_notes, m_notesSpinner, QStringLiteral("notes"),
        m_model->releaseNotes() ? tr("Redraft") : tr("Draft"));
    m_banner->setVisible(m_model->error().has_value());
    m_banner->setMessage(m_model->error().value_or(ShownText()));

    m_clusterHint->setVisible(clusters.isEmpty());
    // Without this test every changed signal would rebuild the rows and drop a selection the user
    // had made in a summary.
    if (clusters != m_shownClusters) {
        m_shownClusters = clusters;
        // takeAt() only hands the item over, so the row and its item are both deleted here. The
        // row goes first, as it is reached through the item.
        while (QLayoutItem *item = m_clusterRows->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const BetaReportAIModel::Cluster &cluster : clusters)
            m_clusterRows->addWidget(clusterRow(cluster));
    }

    // The hint was made empty: its words depend on the run's status, which the model knows.
    m_postmortemHint->setText(m_model->postmortemHint());
    m_postmortemHint->setVisible(!m_model->postmortem());
    m_postmortemBox->setVisible(m_model->postmortem().has_value());
    // The copy is not reset when the postmortem goes away. The box is merely hidden then, so if
    // the same text returns, the view still holds it and needs no writing.
    if (m_model->postmortem() && *m_model->postmortem() != m_shownPostmortem) {
        m_shownPostmortem = *m_model->postmortem();
        write(m_postmortemText, m_shownPostmortem);
    }
    m_notesHint->setVisible(!m_model->releaseNotes());
    m_notesBox->setVisible(m_model->releaseNotes().has_value());
    if (m_model->releaseNotes() && *m_model->releaseNotes() != m_shownNotes) {
        m_shownNotes = *m_model->releaseNotes();
        write(m_notesText, m_shownNotes);
    }
}

} // namespace Pelorin

#include "moc_BetaReportAI.cpp"
