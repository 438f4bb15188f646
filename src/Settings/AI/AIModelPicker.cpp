/*
 * Edits a provider and a model through two values owned elsewhere. A choice in the box or the menu
 * is written to its value, and the observers then call update, which refills both from what the
 * values now hold. Picking a provider therefore writes only the provider; any matching change of
 * the model has to come from the value's owner.
 */
#include "Settings/AI/AIModelPicker.h"

#include "Panes/PaneBinding.h"
#include "Panes/PaneStyle.h"
#include "Settings/AI/AIProviderOption.h"
#include "Shared/Outside.h"
#include "Widgets/Icons.h"
#include "Widgets/Layout.h"
#include "Widgets/NamePicker.h"
#include "Widgets/Pointer.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolButton>

namespace Pelorin {

using namespace Layouting;

QLabel *aiRowLabel(const ShownText &text)
{
    auto *label = PaneStyle::plainLabel(text);
    // A shared minimum width lines up the fields of separate forms; a longer label may still grow
    // past it.
    label->setMinimumWidth(AIModelPicker::labelWidth);
    return label;
}

AIModelPicker::AIModelPicker(
    const QString &title, PaneValue<QString> provider, PaneValue<QString> model, QWidget *parent)
    : QWidget(parent)
    , m_providerValue(std::move(provider))
    , m_modelValue(std::move(model))
    , m_provider(new QComboBox)
    , m_model(new QLineEdit)
    , m_known(new QToolButton)
{
    setAccessibleName(title);
    m_provider->setObjectName(QStringLiteral("provider"));
    m_provider->setAccessibleName(tr("Provider"));
    fitNamePicker(m_provider, 18);
    m_model->setObjectName(QStringLiteral("model"));
    m_model->setAccessibleName(tr("Model"));
    m_model->setPlaceholderText(tr("Model id"));
    m_model->setFont(PaneStyle::monospaced());
    m_known->setIcon(Icons::get(QStringLiteral("chevron.up.chevron.down")));
    m_known->setAutoRaise(true);
    m_known->setPopupMode(QToolButton::InstantPopup);
    // The button already has a chevron as its icon, so Qt's own menu arrow is hidden.
    m_known->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    // The menu is made once, owned by the button, and refilled by update.
    m_known->setMenu(new QMenu(m_known));
    setPointer(m_known);

    Form form { aiRowLabel(ShownText::ours(tr("Provider"))), m_provider, Stretch(), br,
        aiRowLabel(ShownText::ours(tr("Model"))), Row { spacing(4), m_model, m_known } };
    static_cast<QFormLayout *>(form.layout())->setHorizontalSpacing(12);
    Column { form, margins(0) }.attachTo(this);

    bindTo(m_model, m_modelValue);
    // The activated signal comes only from the user's choice, so the setCurrentIndex call in
    // update does not write back to the value.
    connect(m_provider, &QComboBox::activated, this, [this](int index) {
        const QString id = m_provider->itemData(index).toString();
        // Choosing the current provider again writes nothing, so it does not set off the
        // provider-change rule.
        if (id != m_providerValue.get())
            m_providerValue.set(id);
    });
    m_providerValue.observe(this, [this] { update(); });
    m_modelValue.observe(this, [this] { update(); });
    update();
}

void AIModelPicker::update()
{
    const QString provider = m_providerValue.get();
    const auto option = AIProviderOption::find(provider);
    {
        // Clearing and refilling moves the current index several times; the blocker hides those
        // steps from the box's listeners and ends with this scope.
        const QSignalBlocker block(m_provider);
        m_provider->clear();
        for (const AIProviderOption &entry : AIProviderOption::all())
            m_provider->addItem(entry.label, entry.id);
        // An id the table does not know is the runner's: it shows one bounded line of it,
        // isolated, and stays selected.
        if (!option && !provider.isEmpty())
            m_provider->addItem(OutsideText::isolated(Outside(provider).row()), provider);
        // Looks up by the stored id and not by the label. If no entry has the id, findData gives
        // -1 and the box shows no selection.
        m_provider->setCurrentIndex(m_provider->findData(provider));
    }
    QMenu *menu = m_known->menu();
    menu->clear();
    if (option) {
        for (const QString &id : option->models)
            connect(menu->addAction(id), &QAction::triggered, this, [this, id] { m_modelValue.set(id); });
    }
    // A provider outside the table has no known models, so the button is disabled then, as it is
    // for an empty list. The model can still be typed.
    m_known->setEnabled(option && !option->models.isEmpty());
    // An id we don't list is the runner's: isolated, and the tooltip shows it as text, not markup.
    const QString tip = tr("Known models for %1");
    m_known->setToolTip(option ? tip.arg(option->label)
                               : OutsideText::toolTip(OutsideText::sentence(
                                   tip, Outside(AIProviderOption::capitalized(provider)))));
}

} // namespace Pelorin

#include "moc_AIModelPicker.cpp"
