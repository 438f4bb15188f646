/*
 * Builds the dialogs for deleting old runs and for tagging runs, and ties them to their models.
 * Input goes one way, from the widgets to the model's setters and start methods. State comes back
 * the other way: changed() calls sync(), which writes the model's values into the widgets without
 * setting off their input handlers. finished() accepts the dialog, and the destruction of the
 * model rejects it, because the sheets hold their models by reference.
 */
#include "Workflows/RunsSheets.h"

#include "Shared/TaskRunner.h"
#include "Widgets/EditSheet.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/FlowLayout.h"
#include "Widgets/Icons.h"
#include "Widgets/Layout.h"
#include "Widgets/PageHeader.h"
#include "Widgets/Pointer.h"
#include "Widgets/Theme.h"
#include "Workflows/RunsSheetModels.h"
#include "Workflows/WFTagViews.h"

#include <QColorDialog>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>

namespace Pelorin {

using namespace Layouting;

namespace {

QLabel *sheetHeading(const QString &text)
{
    auto *label = new QLabel(text);
    // Keeps QLabel from guessing at rich text, so a title with markup in it is shown letter by
    // letter.
    label->setTextFormat(Qt::PlainText);
    label->setFont(pageTitleFont(label->font()));
    return label;
}

// A tag capsule that can be picked: outlined in its colour while picked.
class SheetTagChip : public QWidget
{
public:
    SheetTagChip(const Outside &name, const QColor &color, bool picked, std::function<void()> onPick)
        : m_color(color)
        , m_picked(picked)
        , m_onPick(std::move(onPick))
    {
        auto *pill = new WFTagPill(name, color, {}, this);
        // Lets clicks on the pill fall through to this widget, which handles the release.
        pill->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The margin of 2 leaves a rim around the pill for the outline to be drawn in.
        Column { pill, margins(2) }.attachTo(this);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(name.row());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_picked)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(m_color, 1.5));
        // The pen is centred on the path and reaches 0.75 to each side of it. Inset by 1, the
        // outline keeps 0.25 clear of the widget's edge and isn't clipped.
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Qt sends the release to the widget that was pressed, wherever the pointer is by then;
        // sliding off before letting go therefore picks nothing.
        if (rect().contains(event->position().toPoint()))
            m_onPick();
    }

private:
    QColor m_color;
    // Fixed for the chip's life: a change of pick alters the key in rebuildChips(), which makes
    // new chips.
    bool m_picked;
    std::function<void()> m_onPick;
};

void sheetPaintSwatch(QToolButton *button, const QColor &color)
{
    QPixmap swatch(22, 14);
    swatch.fill(Qt::transparent);
    QPainter p(&swatch);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(color);
    p.setPen(QPen(Theme::separator(), 1));
    // Half-pixel offsets put the one-pixel border on whole pixels: it runs from 0.5 to 21.5 across
    // the 22-pixel width.
    p.drawRoundedRect(QRectF(0.5, 0.5, 21, 13), 3, 3);
    // Painting has to end before the pixmap is handed on as an icon.
    p.end();
    button->setIcon(swatch);
    button->setIconSize(swatch.size());
}

} // namespace

RunsBulkDeleteSheet::RunsBulkDeleteSheet(RunsBulkDeleteModel &model, QWidget *parent)
    : QDialog(parent)
    , m_model(model)
    , m_date(new QDateEdit)
    , m_banner(new ErrorBanner(QStringLiteral("Runs/RunsSheets.cpp")))
    , m_cancel(new QPushButton(tr("Cancel")))
    , m_delete(new QPushButton(tr("Delete…")))
{
    markNotAnEdit(this); // a question before a deletion: Cancel is the answer no
    setWindowTitle(tr("Delete old runs"));
    setFixedWidth(440);
    auto *icon = new QLabel;
    icon->setPixmap(Icons::pixmap(QStringLiteral("trash"), 20, Theme::primaryLabel(), devicePixelRatioF()));
    auto *explanation
        = new QLabel(tr("Deletes every workflow run that started before this date, with its events, "
                        "steps and artifacts. This can't be undone."));
    explanation->setWordWrap(true);
    QPalette secondary = explanation->palette();
    secondary.setColor(QPalette::WindowText, Theme::secondaryLabel());
    explanation->setPalette(secondary);
    m_date->setCalendarPopup(true);
    m_date->setAccessibleName(tr("Older than"));
    m_date->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    // Push buttons in a QDialog are auto-default, so Enter in the date field could press one. With
    // both turned off, Enter neither closes the sheet nor starts a deletion.
    m_cancel->setAutoDefault(false);
    m_delete->setAutoDefault(false);
    Column {
        Row { icon, sheetHeading(tr("Delete old runs")), Stretch(), spacing(8) },
        explanation,
        Row { ShownText::ours(tr("Older than")), m_date, Stretch(), spacing(8) },
        m_banner,
        Row { Stretch(), m_cancel, m_delete, spacing(8) },
        spacing(14),
        margins(20),
    }
        .attachTo(this);

    // Asks the question and returns true just for the destructive button; Escape or closing the
    // box counts as Cancel.
    confirm = [this](const QString &title) {
        QMessageBox box(QMessageBox::Warning, title, title, QMessageBox::Cancel, this);
        QPushButton *go = box.addButton(tr("Delete Runs"), QMessageBox::DestructiveRole);
        box.setWindowModality(Qt::WindowModal);
        box.exec();
        return box.clickedButton() == go;
    };
    connect(m_date, &QDateEdit::dateChanged, this, [this](QDate date) { m_model.setDate(date); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_delete, &QPushButton::clicked, this, [this] {
        // The question runs its own event loop, in which a sheet or a model can go away. Both
        // pointers are taken beforehand and tested after the answer, and the deletion starts on a
        // yes with both still there.
        QPointer self(this);
        QPointer<RunsBulkDeleteModel> model(&m_model);
        if (confirm(m_model.confirmationTitle()) && self && model)
            model->startRun();
    });
    connect(&model, &RunsBulkDeleteModel::changed, this, &RunsBulkDeleteSheet::sync);
    connect(&model, &RunsBulkDeleteModel::finished, this, &QDialog::accept);
    // m_model is a reference, so the dialog has no use once the model is gone.
    connect(&model, &QObject::destroyed, this, &QDialog::reject);
    sync();
}

void RunsBulkDeleteSheet::sync()
{
    // Both setters below can emit dateChanged, which would feed the value back into the model and
    // call sync() again.
    QSignalBlocker block(m_date);
    // The limit goes first, so that the date set next is judged against today's limit and not an
    // older one.
    m_date->setMaximumDate(m_model.latestDate());
    m_date->setDate(m_model.date());
    m_banner->setVisible(m_model.error().has_value());
    m_banner->setMessage(m_model.error().value_or(ShownText()));
    // This keeps a second deletion from starting, as startRun() has no check of its own. Cancel
    // stays enabled and closes the sheet without stopping the request.
    m_delete->setEnabled(!m_model.busy());
}

RunsTagSheet::RunsTagSheet(RunsTagSheetModel &model, QWidget *parent)
    : EditSheet(parent)
    , m_model(model)
    , m_title(sheetHeading(model.title()))
    , m_chips(new QWidget)
    , m_flow(new FlowLayout(m_chips, { .spacing = 6, .align = Flow::RowAlign::Centre, .openWidth = 400 }))
    , m_name(new QLineEdit)
    , m_color(new QToolButton)
    , m_banner(new ErrorBanner(QStringLiteral("Runs/RunsSheets.cpp")))
    , m_cancel(new QPushButton(tr("Cancel")))
    , m_apply(new QPushButton(tr("Apply")))
{
    setWindowTitle(model.title());
    setFixedWidth(440);
    m_flow->setContentsMargins(0, 0, 0, 0);
    m_name->setPlaceholderText(tr("New tag"));
    m_color->setAccessibleName(tr("Color"));
    m_color->setToolTip(tr("Color"));
    setPointer(m_color);
    m_cancel->setAutoDefault(false);
    // Enter in the name field applies the tag, unlike in the delete sheet; while canApply() is
    // false the button is disabled and Enter does nothing.
    m_apply->setDefault(true);
    Column {
        m_title,
        m_chips,
        Row { m_name, m_color, spacing(8) },
        m_banner,
        Row { Stretch(), m_cancel, m_apply, spacing(8) },
        spacing(14),
        margins(20),
    }
        .attachTo(this);

    // textEdited comes from the user's typing and not from setText(), so sync() can write the
    // field without calling the model back.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &text) { m_model.setNewName(text); });
    connect(m_color, &QToolButton::clicked, this, [this] {
        const QColor chosen = QColorDialog::getColor(m_model.newColor(), this, tr("Color"));
        // Cancelling the colour dialog returns an invalid colour, and the earlier one stays.
        if (chosen.isValid())
            m_model.setNewColor(chosen);
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_apply, &QPushButton::clicked, this, [this] { m_model.startApply(); });
    connect(&model, &RunsTagSheetModel::changed, this, &RunsTagSheet::sync);
    connect(&model, &RunsTagSheetModel::finished, this, &QDialog::accept);
    connect(&model, &QObject::destroyed, this, &QDialog::reject);
    // Shows what the model holds already; tags that arrive later come in through changed().
    sync();
}

void RunsTagSheet::sync()
{
    // setText() moves the cursor to the end, so an equal text is left alone; otherwise typing in
    // the middle of a name would jump. The texts differ when, for instance, picking a tag has
    // emptied the name.
    if (m_name->text() != m_model.newName())
        m_name->setText(m_model.newName());
    sheetPaintSwatch(m_color, m_model.newColor());
    m_banner->setVisible(m_model.error().has_value());
    m_banner->setMessage(m_model.error().value_or(ShownText()));
    // Retry belongs to a failed tag load alone. The other branch takes away a handler set earlier,
    // so an error from applying doesn't offer to load tags.
    if (m_model.tagsFailed())
        m_banner->setRetry([this] { detach(m_model.loadTags()); });
    else
        m_banner->setRetry({});
    m_apply->setEnabled(m_model.canApply());
    rebuildChips();
}

// Called at each sync(), even for a keystroke in the name field, so it compares a key of what the
// chips show and rebuilds them just when that differs.
void RunsTagSheet::rebuildChips()
{
    // The pick comes first, then one part for each tag. Separate control characters divide fields
    // and parts, so moving a letter from a name to its neighbour still changes the key. With tag 7
    // picked, the key begins with "7"; picking tag 8 changes it and moves the outline.
    QStringList keyParts { m_model.picked().value_or(QString()) };
    for (const RunTagItem &tag : m_model.tags())
        keyParts.append(
            tag.id.key() + u'\x1f' + tag.name.wire() + u'\x1f' + tag.colorHex); // not shown: a rebuild key
    const QString key = keyParts.join(u'\x1e');
    if (key == m_chipsKey)
        return;
    m_chipsKey = key;
    while (QLayoutItem *item = m_flow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const RunTagItem &tag : m_model.tags()) {
        const QString id = tag.id.key();
        // The handler keeps its own copy of the key, as the tag belongs to a list that loadTags()
        // can replace. Without a pick the comparison is false for each tag, and no chip is
        // outlined.
        m_flow->addWidget(new SheetTagChip(tag.name, TagColor::fromHex(tag.colorHex), m_model.picked() == id,
            [this, id] { m_model.pick(id); }));
    }
    m_chips->setVisible(!m_model.tags().isEmpty());
}

} // namespace Pelorin

#include "moc_RunsSheets.cpp"
