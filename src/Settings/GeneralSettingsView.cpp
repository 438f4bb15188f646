#include "Settings/GeneralSettingsView.h"

#include "App/AppModel.h"
#include "Settings/GeneralSettingsModel.h"
#include "Settings/PaneBinding.h"
#include "Settings/PaneStyle.h"
#include "Widgets/Layout.h"

#include <QFormLayout>
#include <QLabel>

namespace Pelorin {

using namespace Layouting;

namespace {

QLayout *shortcutRows()
{
    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    for (const auto &shortcut : GeneralSettingsModel::shortcuts()) {
        auto *keys = PaneStyle::secondaryLabel(shortcut.keys);
        keys->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        form->addRow(PaneStyle::plainLabel(shortcut.label), keys);
    }
    return form;
}

} // namespace

GeneralSettingsView::GeneralSettingsView(AppModel &app, QWidget *parent)
    : QWidget(parent)
    , m_model(new GeneralSettingsModel(app, this))
    , m_appearance(bindTo(new SegmentedControl, m_model->appearance()))
{
    m_appearance->setObjectName(QStringLiteral("appearance"));
    auto *note = PaneStyle::captionLabel(GeneralSettingsModel::appearanceNote());
    note->setObjectName(QStringLiteral("appearanceNote"));
    Column { margins(24, 20, 24, 20), spacing(8),
        Group { tr("Appearance"), Form { tr("Appearance"), Row { m_appearance, Stretch() } } }, note,
        Space { 12 }, Group { tr("Keyboard shortcuts"), Column { shortcutRows() } }, Stretch() }
        .attachTo(this);
}

} // namespace Pelorin
