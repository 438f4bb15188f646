/*
 * Builds the widgets once, sends each edit to StorageModel and redraws everything from the model
 * in refresh(). An edit handler copies the model's values, changes one field and calls
 * setValues(), whose changed() signal leads back to refresh(). PaneState's busyChanged takes the
 * same way, which keeps the buttons and progress rows in step with running jobs. The form sits
 * inside a RunnerPane, which is given the model's load function. Deleting old runs is the one job
 * that asks for confirmation first.
 */
#include "Settings/System/StoragePane.h"

#include "AppModel/AppModel.h"

#include "Panes/PaneActions.h"
#include "Panes/PaneStyle.h"
#include "Panes/RunnerPane.h"
#include "Settings/System/StorageModel.h"
#include "Settings/System/SysProgressRow.h"
#include "Settings/System/SysWidgets.h"
#include "Widgets/EditSheet.h"
#include "Widgets/Layout.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

namespace Pelorin {

using namespace Layouting;

namespace {

// The position in this table is also the item index in the format picker, so the constructor, its
// handler and refresh() all depend on the same order. The first text is the value exchanged with
// the runner; the second is only marked for translation here and looked up when the picker is
// filled.
const std::pair<QString, const char *> storageFormats[] = {
    { QStringLiteral("png"), QT_TRANSLATE_NOOP("StoragePane", "PNG (lossless)") },
    { QStringLiteral("jpeg"), QT_TRANSLATE_NOOP("StoragePane", "JPEG") },
    { QStringLiteral("webp"), QT_TRANSLATE_NOOP("StoragePane", "WebP") },
};

// Puts the title above `detail`, with the controls beside them. `detail` must not be null; the
// caller keeps its pointer to it, which lets refresh() change the text later.
QWidget *storageTitledRow(const ShownText &title, QLabel *detail, const QList<QWidget *> &controls)
{
    auto *row = new QWidget;
    auto *label = new QWidget;
    Column { PaneStyle::plainLabel(title), detail, spacing(1), margins(0) }.attachTo(label);
    detail->setWordWrap(true);
    // At the row's end, or below the title where the pane is short of room.
    auto *box = new QHBoxLayout;
    // The stretch comes first so that it pushes the controls to the trailing end.
    box->addStretch(1);
    for (QWidget *control : controls)
        box->addWidget(control);
    Form { margins(0), sysGrow(label), box }.attachTo(row);
    return row;
}

} // namespace

StoragePane::StoragePane(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_model(new StorageModel(app, this))
    , m_format(new QComboBox)
    , m_quality(new QSlider(Qt::Horizontal))
    , m_qualityText(new QLabel)
    , m_retention(new QComboBox)
    , m_folder(sysPathField(QStringLiteral("artifactsPath")))
    , m_choose(new QPushButton(tr("Choose…")))
    , m_openFolder(sysIconButton(QStringLiteral("folder"), tr("Show in Folder")))
    , m_vacuumDetail(PaneStyle::captionLabel(ShownText()))
    , m_optimize(new QPushButton(tr("Optimize")))
    , m_optimizing(
          new SysProgressRow(ShownText::ours(tr("Optimizing… this can take a minute on a large database."))))
    , m_cleanupDetail(PaneStyle::captionLabel(ShownText()))
    , m_cleanup(new QPushButton(tr("Clean Up…")))
    , m_deleting(new SysProgressRow(ShownText::ours(tr("Deleting old runs…"))))
{
    StorageModel *model = m_model;
    for (const auto &format : storageFormats)
        m_format->addItem(tr(format.second));
    // The same limits as in Values::body(). Raising the minimum moves a new slider from 0 to 1 and
    // emits valueChanged, so this has to run before the connection below, or that 1 would land in
    // the model as an edit.
    m_quality->setRange(1, 100);
    m_quality->setMaximumWidth(220);
    // A fixed width keeps the slider from shifting when the number goes from 9 to 100.
    m_qualityText->setFixedWidth(32);
    m_qualityText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PaneStyle::useTabularDigits(m_qualityText);
    m_actions = PaneActions::forState(model->state(), [model] { model->save(); });
    m_optimize->setObjectName(QStringLiteral("optimize"));
    m_cleanup->setObjectName(QStringLiteral("cleanup"));

    auto *artifactsDetail = PaneStyle::captionLabel(
        ShownText::ours(tr("Screenshots, videos and reports. Existing files aren't moved.")));
    auto *content = new QWidget;
    // m_actions stands between the settings and the maintenance group, since Save concerns only
    // the groups above it.
    PaneStyle::attachForm(content,
        Column {
            Group { ShownText::ours(tr("Screenshots")),
                Column { Form { ShownText::ours(tr("Format")), m_format, br, ShownText::ours(tr("Quality")),
                             m_quality, m_qualityText },
                    PaneStyle::captionLabel(ShownText::ours(
                        tr("PNG keeps visual-regression diffs exact. JPEG and WebP are much smaller."))) } },
            Group { ShownText::ours(tr("Storage")),
                Column { Form { ShownText::ours(tr("Keep runs for")), m_retention },
                    storageTitledRow(ShownText::ours(tr("Artifacts folder")), artifactsDetail,
                        { m_folder, m_choose, m_openFolder }),
                    PaneStyle::captionLabel(
                        ShownText::ours(tr("Clean up applies the retention policy to completed workflow "
                                           "runs and their files."))) } },
            m_actions,
            Group { ShownText::ours(tr("Maintenance")),
                Column { storageTitledRow(
                             ShownText::ours(tr("Optimize database")), m_vacuumDetail, { m_optimize }),
                    m_optimizing,
                    storageTitledRow(ShownText::ours(tr("Delete old runs")), m_cleanupDetail, { m_cleanup }),
                    m_deleting,
                    PaneStyle::captionLabel(
                        ShownText::ours(tr("Avoid running maintenance while tests are running."))) } } });

    m_gate = new RunnerPane(
        app, model->state(), [model](CancellationToken cancel) { return model->load(cancel); }, content);
    Column { m_gate, margins(0) }.attachTo(this);

    // activated is emitted for a user's choice only, not for setCurrentIndex(), so refresh() can
    // set this picker without blocking its signals.
    connect(m_format, &QComboBox::activated, this, [model](int index) {
        if (index < 0 || index >= int(std::size(storageFormats)))
            return;
        auto values = model->values();
        values.screenshotFormat = Outside(storageFormats[index].first);
        model->setValues(values);
    });
    // valueChanged is also emitted for setValue() in code, which is why refresh() blocks the
    // slider's signals.
    connect(m_quality, &QSlider::valueChanged, this, [model](int quality) {
        auto values = model->values();
        values.screenshotQuality = quality;
        model->setValues(values);
    });
    connect(m_retention, &QComboBox::activated, this, [this, model](int index) {
        // Rebuilds the list refresh() filled the picker from, so the index means the same entry.
        // It must be read before setValues(): if 45 was the extra entry and the user picks 7, 45
        // drops out of the list.
        const QList<qint64> choices = model->retentionChoices();
        if (index < 0 || index >= choices.size())
            return;
        auto values = model->values();
        values.retentionDays = choices.at(index);
        model->setValues(values);
    });
    connect(m_choose, &QPushButton::clicked, this, [this, model] {
        sysChooseFolder(this, tr("Choose the artifacts folder"), [model](const QString &folder) {
            // Reads the values when the folder arrives rather than when the button is clicked, so
            // edits made in between are kept.
            auto values = model->values();
            values.artifactsPath = Outside(folder);
            model->setValues(values);
        });
    });
    connect(m_openFolder, &QPushButton::clicked, this,
        [model] { sysOpenFolder(model->values().artifactsPath.wire()); });
    connect(m_optimize, &QPushButton::clicked, this, [model] { model->vacuum(); });
    connect(m_cleanup, &QPushButton::clicked, this, &StoragePane::confirmCleanup);
    connect(model, &StorageModel::changed, this, &StoragePane::refresh);
    connect(&model->state(), &PaneState::busyChanged, this, &StoragePane::refresh);
    // Fills the widgets from the model's defaults before anything has been loaded.
    refresh();
}

QPushButton *StoragePane::saveButton() const
{
    return m_actions->saveButton();
}

void StoragePane::refresh()
{
    const StorageModel &model = *m_model;
    const auto &values = model.values();
    // A format outside the table leaves -1, which shows no selection. The model keeps the unknown
    // value, and a save sends it back unchanged unless the user picks another.
    int format = -1;
    for (int i = 0; i < int(std::size(storageFormats)); ++i) {
        if (storageFormats[i].first == values.screenshotFormat)
            format = i;
    }
    m_format->setCurrentIndex(format);
    {
        // Without the blocker, a loaded quality of 250 would come back from the slider as 100 and
        // count as an unsaved change.
        const QSignalBlocker block(m_quality);
        m_quality->setValue(int(std::clamp<qint64>(values.screenshotQuality, 1, 100)));
    }
    m_qualityText->setText(QString::number(values.screenshotQuality));
    // PNG is lossless, so the quality row is hidden for it. The number stays in the model, is
    // still sent on save and reappears when another format is picked.
    PaneStyle::setRowShown(m_quality, values.screenshotFormat != u"png");
    {
        const QSignalBlocker block(m_retention);
        // Refilled each time because the list depends on the current value. retentionChoices()
        // includes that value, so indexOf() finds it: 45 days is at index 4.
        m_retention->clear();
        const QList<qint64> choices = model.retentionChoices();
        for (qint64 days : choices)
            m_retention->addItem(StorageModel::retentionText(days));
        m_retention->setCurrentIndex(int(choices.indexOf(values.retentionDays)));
    }
    sysShowPath(m_folder, values.artifactsPath, tr("Default (~/.pelorin)"));
    m_openFolder->setVisible(!values.artifactsPath.isEmpty());
    m_actions->setSaveDisabled(!model.hasChanges());
    const PaneState &state = model.state();
    m_vacuumDetail->setText(model.lastVacuum().value_or(
        ShownText::ours(tr("Runs VACUUM and ANALYZE to reclaim space and speed up queries."))));
    // Either job disables both buttons, while each progress row follows its own job.
    m_optimize->setEnabled(!model.maintenanceBusy());
    m_optimizing->setVisible(state.isBusy(QStringLiteral("vacuum")));
    m_cleanupDetail->setText(model.cleanupDetail());
    // Goes by the saved retention: choosing 30 days over a saved "Forever" doesn't enable the
    // button until the save succeeds.
    m_cleanup->setEnabled(!model.maintenanceBusy() && model.saved().retentionDays != 0);
    m_deleting->setVisible(state.isBusy(QStringLiteral("cleanup")));
}

void StoragePane::confirmCleanup()
{
    // Names the saved retention, since an edited one has not reached the runner. refresh()
    // disables the button at 0, so the question doesn't ask about 0 days.
    const qint64 days = m_model->saved().retentionDays;
    auto *box = new QMessageBox(QMessageBox::Warning, tr("Delete runs older than %1 days?").arg(days),
        tr("Delete runs older than %1 days?").arg(days), QMessageBox::Cancel, this);
    box->setInformativeText(tr("Their screenshots, videos and logs are deleted too. This can't be undone."));
    box->setObjectName(QStringLiteral("cleanupConfirmation"));
    auto *remove = box->addButton(tr("Delete Old Runs"), QMessageBox::DestructiveRole);
    // open() returns at once and the box outlives this function, so it has to delete itself when
    // closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    StorageModel *model = m_model;
    // Only the destructive button is connected, so Cancel or Escape closes the box and starts
    // nothing.
    connect(remove, &QPushButton::clicked, this, [model] { model->cleanup(); });
    box->open();
}

} // namespace Pelorin

#include "moc_StoragePane.cpp"
