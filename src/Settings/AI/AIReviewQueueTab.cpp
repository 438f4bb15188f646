/*
 * Draws the review queue as a filter picker, a clear button and one row per item, inside a
 * RunnerPane that loads through the model. User input goes to the model, and its changed signal or
 * the pane state's busyChanged leads back to rebuild, which redraws the titles, the selection and
 * the rows from the model. Correcting and clearing open a window first; their callbacks hold the
 * model through a QPointer, as the window may outlast it.
 */
#include "Settings/AI/AIReviewQueueTab.h"

#include "AppModel/AppModel.h"
#include "Panes/PaneStyle.h"
#include "Panes/RunnerPane.h"
#include "PelorinKit/Fmt.h"
#include "Settings/AI/AICorrectionSheet.h"
#include "Settings/AI/AIReviewQueueModel.h"
#include "Settings/AI/AISafetyStyle.h"
#include "Shared/Outside.h"
#include "Widgets/Badges.h"
#include "Widgets/Labels.h"
#include "Widgets/Layout.h"

#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace Pelorin {

using namespace Layouting;

AIReviewQueueTab::AIReviewQueueTab(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_model(new AIReviewQueueModel(app, this))
    , m_picker(new QComboBox)
    , m_clear(new QPushButton(tr("Clear Reviewed…")))
    , m_rows(new QVBoxLayout)
{
    AIReviewQueueModel *model = m_model;
    m_picker->setObjectName(QStringLiteral("status"));
    m_picker->setAccessibleName(tr("Show"));
    // The status word is kept as item data, because the visible title changes with the counts:
    // "Pending" becomes "Pending (3)".
    for (const QString &status : AIReviewQueueModel::statuses())
        m_picker->addItem(model->choiceTitle(status), status);
    m_picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_clear->setObjectName(QStringLiteral("clearReviewed"));
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(14);

    auto *content = new QWidget;
    PaneStyle::attachForm(content,
        Column { Group { ShownText(), Form { ShownText::ours(tr("Show")), m_picker, Stretch() } },
            Group { ShownText::ours(tr("Items")), Column { Row { Stretch(), m_clear }, m_rows } } });
    m_gate = new RunnerPane(
        app, model->state(), [model](CancellationToken cancel) { return model->load(cancel); }, content);
    Column { m_gate, margins(0) }.attachTo(this);

    // activated is emitted for the user's choice only, so the setCurrentIndex call in rebuild
    // doesn't come back here as a new filter.
    connect(m_picker, &QComboBox::activated, model,
        [this](int index) { m_model->setStatus(m_picker->itemData(index).toString()); });
    connect(m_clear, &QPushButton::clicked, this, &AIReviewQueueTab::confirmClear);
    connect(model, &AIReviewQueueModel::changed, this, &AIReviewQueueTab::rebuild);
    // A row's buttons are enabled or disabled when the row is built, so a change of the busy state
    // has to rebuild the rows too.
    connect(&model->state(), &PaneState::busyChanged, this, &AIReviewQueueTab::rebuild);
    // Sets the selection and the clear button before anything is loaded. No empty text appears
    // yet, because itemsKnown() is still false.
    rebuild();
}

void AIReviewQueueTab::openCorrection(const AIReviewItem &item)
{
    // An earlier sheet is closed first, so one correction is open at a time.
    if (m_sheet)
        m_sheet->close();
    QPointer<AIReviewQueueModel> model(m_model);
    // The sheet and its callback take copies of the item, since a reload can replace the list and
    // the row while the sheet is open.
    m_sheet = new AICorrectionSheet(
        item,
        [model, item](QString text) -> QCoro::Task<std::optional<ShownText>> {
            // Without a model, a coroutine that finishes at once with no error text stands in for
            // the save. The outer lambda is no coroutine itself: it hands back a task whose
            // arguments were passed by value, so its captures need not outlive the call.
            if (!model)
                return []() -> QCoro::Task<std::optional<ShownText>> { co_return std::nullopt; }();
            return model->correct(item, std::move(text));
        },
        this);
    m_sheet->open();
}

void AIReviewQueueTab::confirmClear()
{
    auto *box = new QMessageBox(this);
    // open() at the end returns at once, so the box has to delete itself when it closes.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(tr("Delete all reviewed items?"));
    box->setText(tr("Delete all reviewed items?"));
    box->setInformativeText(tr("Pending items stay in the queue."));
    QPushButton *remove = box->addButton(tr("Delete Reviewed Items"), QMessageBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("delete"));
    QPushButton *cancel = box->addButton(QMessageBox::Cancel);
    // Cancel is both the default and the escape button, so neither Return nor Escape deletes
    // anything by accident.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    QPointer<AIReviewQueueModel> model(m_model);
    connect(remove, &QPushButton::clicked, box, [model] {
        if (model)
            model->clearReviewed();
    });
    box->open();
}

// Builds one item's widgets from top to bottom: badge line, prompt, output, correction and, for a
// pending item, the actions. Parts without a value are left out, except the output, which has its
// label even when empty.
QWidget *AIReviewQueueTab::row(const AIReviewItem &item)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("item"));
    auto *lines = new QVBoxLayout(box);
    lines->setContentsMargins(0, 2, 0, 2);
    lines->setSpacing(6);

    auto *head = Row { spacing(8), makeStatusBadge(Outside(item.badgeStatus())) }.emerge();
    if (item.confidence) {
        auto *confidence = PaneStyle::captionLabel(
            ShownText::ours(tr("Confidence %1").arg(Fmt::percent(item.confidence))));
        confidence->setObjectName(QStringLiteral("confidence"));
        PaneStyle::useTabularDigits(confidence);
        head->layout()->addWidget(confidence);
    }
    if (!item.filter.isEmpty()) {
        // One line that ends in "…" when short of room: a long filter name never widens the row.
        auto *filter = new ElidedLabel(OutsideText::sentence(tr("Filter: %1"), item.filter));
        filter->setObjectName(QStringLiteral("filter"));
        // The name comes from the runner, so it is shown as written and never read as rich text.
        filter->setTextFormat(Qt::PlainText);
        // This label isn't made by captionLabel, so its size is reduced here: 10 pt becomes 8.5
        // pt.
        QFont font = filter->font();
        font.setPointSizeF(font.pointSizeF() * 0.85);
        filter->setFont(font);
        AISafetyStyle::setTint(filter, NamedColor::Orange);
        head->layout()->addWidget(filter);
    }
    // QLayout has no addStretch, so this cast relies on Row building a box layout. The stretch has
    // to come before the age to push it to the far end.
    static_cast<QBoxLayout *>(head->layout())->addStretch();
    QLabel *age = PaneStyle::captionLabel(ShownText::ours(Fmt::relative(item.createdAt)));
    age->setWordWrap(false); // "3 days ago" on one line beside the stretch
    head->layout()->addWidget(age);
    lines->addWidget(head);

    if (!item.prompt.isEmpty()) {
        auto *prompt = PaneStyle::captionLabel(item.prompt.wrapped());
        prompt->setWordWrap(true);
        PaneStyle::limitLines(prompt, 2);
        lines->addWidget(prompt);
    }
    auto *output = PaneStyle::plainLabel(item.output.wrapped());
    output->setObjectName(QStringLiteral("output"));
    output->setFont(PaneStyle::monospaced(0.92));
    output->setWordWrap(true);
    output->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Long output is cut to six lines, so that one item can't fill the pane; the prompt gets two
    // lines and the correction four.
    PaneStyle::limitLines(output, 6);
    lines->addWidget(output);
    if (!item.corrected.isEmpty()) {
        // Its caption apart, so the correction wraps anywhere in its own column.
        auto *caption = AISafetyStyle::tintedLabel(ShownText::ours(tr("Corrected:")), NamedColor::Green);
        caption->setWordWrap(false);
        caption->setFont(PaneStyle::monospaced(0.92));
        caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        auto *corrected = AISafetyStyle::tintedLabel(item.corrected.wrapped(), NamedColor::Green);
        corrected->setObjectName(QStringLiteral("corrected"));
        corrected->setFont(PaneStyle::monospaced(0.92));
        PaneStyle::limitLines(corrected, 4);
        lines->addWidget(Row { spacing(6), caption, corrected }.emerge());
    }
    // The run reference sits on the same line as the buttons, so reviewed items show neither.
    if (item.isPending()) {
        auto *approve = new QPushButton(tr("Approve"));
        approve->setObjectName(QStringLiteral("approve"));
        auto *reject = new QPushButton(tr("Reject"));
        reject->setObjectName(QStringLiteral("reject"));
        auto *correct = new QPushButton(tr("Correct…"));
        correct->setObjectName(QStringLiteral("correct"));
        auto *actions = Row { approve, reject, correct, Stretch() }.emerge();
        actions->setObjectName(QStringLiteral("actions"));
        if (const auto reference = item.runReference()) {
            auto *run = PaneStyle::captionLabel(*reference);
            run->setObjectName(QStringLiteral("run"));
            run->setWordWrap(false);
            actions->layout()->addWidget(run);
        }
        // Off while a request for this row runs, which keeps a second verdict from being sent
        // meanwhile. The key must match the one the model passes to PaneState::run.
        actions->setEnabled(!m_model->state().isBusy(item.id.wire()));
        // The handlers keep their own copy of the item, because the list it came from is replaced
        // by a reload.
        connect(approve, &QPushButton::clicked, m_model,
            [model = m_model, item] { model->act(item, QStringLiteral("approve")); });
        connect(reject, &QPushButton::clicked, m_model,
            [model = m_model, item] { model->act(item, QStringLiteral("reject")); });
        connect(correct, &QPushButton::clicked, this, [this, item] { openCorrection(item); });
        lines->addWidget(actions);
    }
    return box;
}

// Redraws everything from the model on every change, reusing no row, so whatever a row widget
// holds itself, such as selected output text, is lost.
void AIReviewQueueTab::rebuild()
{
    for (int i = 0; i < m_picker->count(); ++i)
        m_picker->setItemText(i, m_model->choiceTitle(m_picker->itemData(i).toString()));
    m_picker->setCurrentIndex(int(AIReviewQueueModel::statuses().indexOf(m_model->status())));
    m_clear->setEnabled(m_model->canClear());
    // Later, not now: a row's button may be the sender of the change that brought us here.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // deleteLater leaves the widget alive until the event loop runs again, so it is hidden
            // now to keep old rows from showing among the new ones.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt hands over the layout item, which has to be deleted here; doing so doesn't delete
        // its widget.
        delete item;
    }
    // An empty list alone isn't enough: after a failed first load it is empty as well, and saying
    // that nothing waits would be untrue.
    if (m_model->items().isEmpty() && m_model->itemsKnown()) {
        auto *line = PaneStyle::secondaryLabel(m_model->emptyText());
        line->setObjectName(QStringLiteral("emptyText"));
        m_rows->addWidget(line);
    }
    for (const AIReviewItem &item : m_model->items())
        m_rows->addWidget(row(item));
}

} // namespace Pelorin

#include "moc_AIReviewQueueTab.cpp"
