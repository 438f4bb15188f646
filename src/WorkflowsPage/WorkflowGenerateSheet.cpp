/*
 * Builds the sheet's widgets once and afterwards keeps them in step with a WorkflowGenerateModel.
 * Input flows one way: prompt edits and the generate buttons call the model. What the user sees
 * flows back the other way: the model's changed() runs sync(), which shows, hides and enables
 * widgets from the model's state and calls rebuildSteps() when the document differs from the one
 * last listed. Opening in the editor stops the model's work, closes the sheet and only then hands
 * a copy of the document to the callback, while rejection cancels through rejectNow().
 */
#include "WorkflowGenerateSheet.h"

#include "WorkflowTemplatesView.h"

#include "Widgets/ErrorBanner.h"
#include "Widgets/FlowLayout.h"
#include "Widgets/Icons.h"
#include "Widgets/Labels.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace Pelorin {

namespace { } // namespace

// The model is a child of the sheet and dies with it. The widgets start without a parent and get
// one when the layout holding them is installed on a widget, so each must end up in a layout
// below.
WorkflowGenerateSheet::WorkflowGenerateSheet(
    WorkflowsHost &host, std::function<void(const JSONValue &)> onOpen, QWidget *parent)
    : EditSheet(parent)
    , m_model(new WorkflowGenerateModel(host, this))
    , m_onOpen(std::move(onOpen))
    , m_prompt(new QPlainTextEdit)
    , m_exampleRow(new QWidget)
    , m_error(new ErrorBanner(QStringLiteral("WorkflowsPage/WorkflowTemplatesView.cpp")))
    , m_resultArea(new QWidget)
    , m_name(new ElidedLabel)
    , m_count(textLabel(ShownText(), 1.0, QFont::Normal, Theme::secondaryLabel()))
    , m_warning(new QLabel)
    , m_steps(new QVBoxLayout)
    , m_progress(new QWidget)
    , m_cancel(new QPushButton(tr("Cancel")))
    , m_generate(new QPushButton(tr("Generate")))
    , m_regenerate(new QPushButton(tr("Regenerate")))
    , m_open(new QPushButton(tr("Open in Editor")))
{
    setWindowTitle(tr("Generate a Workflow"));
    setFixedWidth(640);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    auto *sparkles = new QLabel;
    sparkles->setPixmap(
        Icons::pixmap(QStringLiteral("sparkles"), 18, Theme::primaryLabel(), devicePixelRatioF()));
    titleRow->addWidget(sparkles);
    titleRow->addWidget(textLabel(ShownText::ours(tr("Generate a workflow")), 1.15, QFont::DemiBold), 1);
    auto *intro = textLabel(
        ShownText::ours(tr("Describe what should happen in plain language. Pelorin drafts the steps; you "
                           "review them before anything runs.")),
        1.0, QFont::Normal, Theme::secondaryLabel());
    intro->setWordWrap(true);
    m_prompt->setFixedHeight(90);
    // Tab moves the focus to the next widget instead of typing a tab character, so the keyboard
    // can leave the editor.
    m_prompt->setTabChangesFocus(true);
    m_prompt->setAccessibleName(tr("Prompt"));

    auto *flow = new FlowLayout(m_exampleRow, { .spacing = 6 });
    flow->addWidget(textLabel(ShownText::ours(tr("Try:")), 0.85, QFont::Normal, Theme::secondaryLabel()));
    for (const QString &example : WorkflowGenerateModel::examples()) {
        auto *button = new QPushButton(example);
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        QFont font = button->font();
        font.setPointSizeF(font.pointSizeF() * 0.85);
        button->setFont(font);
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, Theme::accent());
        button->setPalette(palette);
        // Filling the editor emits textChanged, which carries the example to the model through the
        // connection made further down. The click itself starts no generation.
        connect(button, &QPushButton::clicked, this, [this, example] { m_prompt->setPlainText(example); });
        flow->addWidget(button);
        m_examples.append(button);
    }

    auto *header = new QVBoxLayout;
    header->setContentsMargins(20, 20, 20, 20);
    header->setSpacing(10);
    header->addLayout(titleRow);
    header->addWidget(intro);
    header->addWidget(m_prompt);
    header->addWidget(m_exampleRow);
    header->addWidget(m_error);

    m_warning->setText(
        tr("Some steps run shell commands, JavaScript or Claude Code. Review them in the editor "
           "before running."));
    m_warning->setWordWrap(true);
    m_warning->setFont(Theme::callout(font()));
    QPalette warningPalette = m_warning->palette();
    warningPalette.setColor(QPalette::WindowText, Theme::color(NamedColor::Orange));
    m_warning->setPalette(warningPalette);
    auto *warningRow = new QHBoxLayout;
    auto *shield = new QLabel;
    shield->setPixmap(Icons::pixmap(
        QStringLiteral("exclamationmark.shield"), 14, Theme::color(NamedColor::Orange), devicePixelRatioF()));
    warningRow->addWidget(shield, 0, Qt::AlignTop);
    warningRow->addWidget(m_warning, 1);
    auto *warningBox = new QWidget;
    // Installing the layout makes the box the parent of both the icon and the text. sync() relies
    // on this: it hides the pair through m_warning->parentWidget().
    warningBox->setLayout(warningRow);
    warningRow->setContentsMargins(0, 0, 0, 0);
    warningBox->setObjectName(QStringLiteral("warningBox"));

    QFont nameFont = m_name->font();
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.1);
    nameFont.setWeight(QFont::DemiBold);
    m_name->setFont(nameFont);
    auto *docHeader = new QHBoxLayout;
    docHeader->addWidget(m_name, 1);
    docHeader->addWidget(m_count);
    auto *stepList = new QWidget;
    stepList->setLayout(m_steps);
    m_steps->setContentsMargins(0, 0, 0, 0);
    m_steps->setSpacing(2);
    auto *scroll = new QScrollArea;
    scroll->setWidget(stepList);
    // The list is resized with the viewport and with its own content, so rows that rebuildSteps()
    // adds later get room without a manual resize.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMinimumHeight(220);
    auto *result = new QVBoxLayout(m_resultArea);
    result->setContentsMargins(0, 0, 0, 0);
    result->setSpacing(0);
    result->addWidget(separatorLine());
    auto *resultBody = new QVBoxLayout;
    resultBody->setContentsMargins(20, 12, 20, 0);
    resultBody->setSpacing(6);
    resultBody->addLayout(docHeader);
    resultBody->addWidget(warningBox);
    resultBody->addWidget(scroll, 1);
    result->addLayout(resultBody, 1);

    auto *progressRow = new QHBoxLayout(m_progress);
    progressRow->setContentsMargins(0, 0, 0, 0);
    progressRow->addWidget(new BusyIndicator(16));
    progressRow->addWidget(
        textLabel(ShownText::ours(tr("Generating\u2026")), 1.0, QFont::Normal, Theme::secondaryLabel()));
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 16, 16, 16);
    buttons->addWidget(m_progress);
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_generate);
    buttons->addWidget(m_regenerate);
    buttons->addWidget(m_open);
    // Push buttons in a dialog are auto-default, so a focused one takes over Enter. Turning this
    // off keeps Regenerate from taking that role from Open in Editor.
    m_regenerate->setAutoDefault(false);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(header);
    // The result area takes the spare height, so the header and the button row keep their natural
    // size.
    column->addWidget(m_resultArea, 1);
    column->addWidget(separatorLine());
    column->addLayout(buttons);

    connect(m_prompt, &QPlainTextEdit::textChanged, this,
        [this] { m_model->setPrompt(m_prompt->toPlainText()); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_generate, &QPushButton::clicked, this, [this] { m_model->generate(); });
    connect(m_regenerate, &QPushButton::clicked, this, [this] { m_model->generate(); });
    connect(m_open, &QPushButton::clicked, this, [this] {
        if (!m_model->result())
            return;
        // The document and the callback are copied first, because cancel() may change the model
        // and accept() may lead to the sheet's end. After accept() only these locals are used.
        const JSONValue document = *m_model->result();
        auto onOpen = m_onOpen;
        // The button stays usable during a regeneration, with the previous document shown.
        // rejectNow() covers only rejection, so that request has to be cancelled here.
        m_model->cancel();
        accept();
        onOpen(document);
    });
    connect(m_model, &WorkflowGenerateModel::changed, this, &WorkflowGenerateSheet::sync);
    // No changed() has arrived yet, so this first call puts the widgets into the state for a model
    // without a document.
    sync();
}

// Derives every visible state afresh from the model, so it can run at any time and any number of
// times. In a first generation the prompt and Generate are disabled and the progress row shows; in
// a regeneration the old document stays listed beside the progress row.
void WorkflowGenerateSheet::sync()
{
    const bool hasResult = m_model->result().has_value();
    m_prompt->setEnabled(!m_model->generating());
    m_exampleRow->setVisible(!hasResult);
    m_error->setVisible(m_model->error().has_value());
    if (m_model->error())
        m_error->setMessage(*m_model->error());
    m_progress->setVisible(m_model->generating());
    m_generate->setVisible(!hasResult);
    m_generate->setEnabled(m_model->canGenerate());
    // Enter follows the state: it generates until there is a document, then opens that document.
    m_generate->setDefault(!hasResult);
    m_regenerate->setVisible(hasResult);
    m_regenerate->setEnabled(m_model->canGenerate());
    m_open->setVisible(hasResult);
    m_open->setDefault(hasResult);
    m_resultArea->setVisible(hasResult);
    // Compared by value with the last listed document, so a changed() that leaves the document
    // equal builds no rows.
    if (hasResult && m_model->result() != m_shownResult) {
        m_shownResult = m_model->result();
        rebuildSteps();
    }
    // Set outside the comparison above, so the flag is still followed when a new reply brings an
    // equal document.
    m_warning->parentWidget()->setVisible(hasResult && m_model->dangerous());
    // The width is fixed, so only the height follows the parts shown or hidden above.
    adjustSize();
}

void WorkflowGenerateSheet::rebuildSteps()
{
    // takeAt() returns null once the layout is empty. A layout item does not own its widget, so
    // both are deleted; the closing stretch has no widget, and deleting null does nothing.
    while (QLayoutItem *item = m_steps->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The reply's name ends in "…" within the sheet, whole in its tooltip.
    const Outside name = m_model->resultName();
    m_name->setText(name.row());
    m_name->setToolTip(name.toolTip());
    m_count->setText(m_model->resultStepCount());
    for (const WFStepRow &row : m_model->steps())
        m_steps->addWidget(wfStepRowWidget(row, 50, true));
    // The stretch keeps a short list at the top. It is taken out with the rows at the next
    // rebuild.
    m_steps->addStretch(1);
}

// Cancels before the base class closes the sheet, so the request does not outlive the rejection.
void WorkflowGenerateSheet::rejectNow()
{
    m_model->cancel();
    EditSheet::rejectNow();
}

} // namespace Pelorin

#include "moc_WorkflowGenerateSheet.cpp"
