/*
 * Shows a caller-owned list as rows and turns clicks and typed text into new values for it. An
 * edit computes a whole new list and sets it on m_items; the observer installed in the constructor
 * then rebuilds the rows and re-evaluates the add button. The edit handlers therefore never touch
 * the rows themselves, and a change made elsewhere takes the same path as one made here.
 */
#include "Settings/System/SysStringListEditor.h"

#include "Panes/PaneStyle.h"
#include "Settings/System/SysStringList.h"
#include "Shared/OutsideText.h"
#include "Widgets/Icons.h"
#include "Widgets/Layout.h"
#include "Widgets/Pointer.h"
#include "Widgets/Theme.h"

#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Pelorin {

using namespace Layouting;

SysStringListEditor::SysStringListEditor(const ShownText &title, std::optional<ShownText> detail,
    const QString &placeholder, PaneValue<QList<Outside>> items, QWidget *parent)
    : QWidget(parent)
    , m_items(std::move(items))
    , m_rows(new QVBoxLayout)
    , m_rowsBox(new QWidget)
    , m_draft(new QLineEdit)
    , m_add(new QPushButton(tr("Add")))
{
    auto *heading = new QWidget;
    auto *headingLayout = new QVBoxLayout(heading);
    headingLayout->setContentsMargins(0, 0, 0, 0);
    headingLayout->setSpacing(2);
    headingLayout->addWidget(PaneStyle::plainLabel(title));
    if (detail)
        headingLayout->addWidget(PaneStyle::captionLabel(*detail));

    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(2);
    // m_rows was created without a parent; setLayout hands its ownership to m_rowsBox.
    m_rowsBox->setLayout(m_rows);

    m_draft->setPlaceholderText(placeholder);
    m_draft->setAccessibleName(tr("Add"));
    connect(m_draft, &QLineEdit::returnPressed, this, &SysStringListEditor::add);
    connect(m_draft, &QLineEdit::textChanged, this, &SysStringListEditor::updateAdd);
    connect(m_add, &QPushButton::clicked, this, &SysStringListEditor::add);

    Column { spacing(6), heading, m_rowsBox, Row { spacing(6), m_draft, m_add } }.attachTo(this);
    m_items.observe(this, [this] {
        rebuildRows();
        updateAdd();
    });
    // Draws the starting state, without waiting for a change of the list to be reported.
    rebuildRows();
    updateAdd();
}

QList<QPushButton *> SysStringListEditor::removeButtons() const
{
    // The search is recursive, so it reaches the buttons inside the row widgets. An empty list
    // gives an empty result, as its "None" label has another type and name.
    return m_rowsBox->findChildren<QPushButton *>(QStringLiteral("remove"));
}

bool SysStringListEditor::hasDraft() const
{
    // Also true for text that add() would refuse because it is already listed.
    return !m_draft->text().trimmed().isEmpty();
}

void SysStringListEditor::add()
{
    const auto entry = SysStringList::addition(m_items.get(), m_draft->text());
    // Return in the field gets here even while the add button is disabled, so the rule is checked
    // again.
    if (!entry)
        return;
    m_items.set(m_items.get() << *entry);
    // Clearing emits textChanged, which runs updateAdd() and leaves the button disabled for the
    // now empty draft.
    m_draft->clear();
}

void SysStringListEditor::rebuildRows()
{
    // A remove button may be the one whose click got us here: its row goes later.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *row = item->widget()) {
            row->hide();
            // Detached at once, so that removeButtons() does not find the old row's button while
            // its deletion is pending.
            row->setParent(nullptr);
            row->deleteLater();
        }
        // takeAt() gives up ownership of the item, and deleting the item does not delete its
        // widget.
        delete item;
    }
    const QList<Outside> items = m_items.get();
    if (items.isEmpty()) {
        auto *none = PaneStyle::secondaryLabel(ShownText::ours(tr("None")));
        none->setObjectName(QStringLiteral("none"));
        m_rows->addWidget(none);
        return;
    }
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (const Outside &entry : items) {
        // Two lines of it at most, wrapped anywhere: a long entry neither widens the pane nor
        // holds it.
        auto *text = PaneStyle::plainLabel(entry.wrapped(OutsideText::shownLimit, 2));
        text->setObjectName(QStringLiteral("entry"));
        text->setFont(mono);
        text->setWordWrap(true);
        text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        auto *remove = new QPushButton;
        remove->setObjectName(QStringLiteral("remove"));
        remove->setIcon(Icons::get(QStringLiteral("minus.circle.fill"), Theme::secondaryLabel()));
        remove->setToolTip(OutsideText::toolTip(OutsideText::sentence(tr("Remove %1"), entry)));
        makePlainPointerButton(remove);
        // The entry is captured by value because the loop variable is gone by the time of a click.
        // Removal goes by value, not by row: if the caller supplied "a.com" twice, one click
        // removes both rows.
        connect(remove, &QPushButton::clicked, this,
            [this, entry] { m_items.set(SysStringList::removing(m_items.get(), entry)); });
        m_rows->addWidget(Row { spacing(6), text, remove }.emerge());
    }
}

void SysStringListEditor::updateAdd()
{
    // Same rule as add(), so the button is enabled exactly when a click would append something.
    m_add->setEnabled(SysStringList::addition(m_items.get(), m_draft->text()).has_value());
}

} // namespace Pelorin

#include "moc_SysStringListEditor.cpp"
