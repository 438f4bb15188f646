/*
 * Lays out the General pane as two groups: a segmented control bound to the model's appearance
 * choice, and rows built once from the static shortcut list. The binding carries the user's choice
 * to the application model, while the shortcut rows have no connection back to anything.
 */
#include "Settings/GeneralSettingsView.h"

#include "AppModel/AppModel.h"
#include "Panes/PaneBinding.h"
#include "Panes/PaneStyle.h"
#include "Settings/GeneralSettingsModel.h"
#include "Widgets/Layout.h"
#include "Widgets/SegmentedControl.h"

#include <QFormLayout>
#include <QLabel>

namespace Pelorin {

using namespace Layouting;

namespace {

Form shortcutRows()
{
    Form rows {};
    // The cast is unchecked and relies on Form being backed by a QFormLayout; the rows are then
    // added to that layout directly.
    auto *form = static_cast<QFormLayout *>(rows.layout());
    for (const auto &shortcut : GeneralSettingsModel::shortcuts()) {
        auto *keys = PaneStyle::valueLabel(QString());
        keys->setText(shortcut.keys);
        keys->setWordWrap(false); // short of room, below its label rather than broken
        keys->setForegroundRole(QPalette::PlaceholderText);
        PaneStyle::useTabularDigits(keys);
        form->addRow(PaneStyle::plainLabel(ShownText::ours(shortcut.label)), keys);
    }
    return rows;
}

} // namespace

GeneralSettingsView::GeneralSettingsView(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_model(new GeneralSettingsModel(app, this))
    , m_appearance(bindTo(new SegmentedControl, m_model->appearance()))
{
    m_appearance->setObjectName(QStringLiteral("appearance"));
    auto *note = PaneStyle::captionLabel(ShownText::ours(GeneralSettingsModel::appearanceNote()));
    note->setObjectName(QStringLiteral("appearanceNote"));
    PaneStyle::attachForm(this,
        Column { Group { ShownText::ours(tr("Appearance")),
                     Form { ShownText::ours(tr("Appearance")), Stretch(), m_appearance, br, note } },
            Group { ShownText::ours(tr("Keyboard shortcuts")), shortcutRows() } });
}

} // namespace Pelorin

#include "moc_GeneralSettingsView.cpp"
