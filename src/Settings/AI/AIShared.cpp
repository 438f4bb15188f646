/*
 * Gives the AI panes a sub-tab bar tied to a stored setting, a common sheet frame and a delete
 * question. aiTabSelection() turns a stored string into an index that can be read, written and
 * observed; AISubTabs draws that index and writes a new one once the guard agrees. The selection,
 * not the bar, holds the choice: the bar redraws from it whenever it changes.
 */
#include "Settings/AI/AIShared.h"

#include "Panes/PaneBinding.h"
#include "Shared/EditGuard.h"
#include "Widgets/Layout.h"
#include "Widgets/PlainMessageBox.h"
#include "Widgets/Pointer.h"
#include "Widgets/SegmentedControl.h"
#include "Widgets/Theme.h"

#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <memory>

namespace Pelorin {

using namespace Layouting;

AISubTabs::AISubTabs(const QStringList &labels, PaneValue<int> selection, EditGuard &guard, QWidget *parent)
    : QWidget(parent)
    // A narrow pane (beside the agent) takes the sections on two rows rather than cutting them.
    , m_control(new SegmentedControl(nullptr, SegmentedControl::Overflow::Wrap))
{
    m_control->setAccessibleName(tr("Section"));
    QList<std::pair<int, QString>> options;
    for (int i = 0; i < labels.size(); ++i)
        options.append({ i, labels.at(i) });
    m_control->setOptions(labels);
    // Captured by value, so the observer keeps its own selection and does not depend on the
    // constructor's parameters.
    const auto show = [control = m_control, selection] { control->setCurrentIndex(selection.get()); };
    show();
    selection.observe(m_control, show);
    QPointer<EditGuard> edits(&guard);
    connect(m_control, &ChoiceButtons::activated, this, [this, labels, selection, show, edits](int index) {
        if (index < 0 || index >= labels.size() || index == selection.get())
            return;
        // The guard is asked about edits inside the whole pane, since the bar itself holds none;
        // without a parent the bar is the scope.
        const QObject *pane = parentWidget() ? static_cast<QObject *>(parentWidget()) : this;
        // Shared between this handler and choose: false while leave() runs, so a choice it makes
        // at once is set directly; true afterwards, so a later answer is set from the event loop.
        auto asked = std::make_shared<bool>(false);
        const auto choose = [self = QPointer(this), selection, index, asked] {
            if (!*asked)
                return selection.set(index);
            // From inside the question's answer: the tab it was asked over goes once that returns.
            if (self)
                QTimer::singleShot(0, self.data(), [selection, index] { selection.set(index); });
        };
        if (!edits || edits->leave(EditGuard::Scope::within(pane), choose))
            return;
        *asked = true;
        show(); // asked: the tab shown stays chosen until the user lets its edit go
    });
    setPointer(m_control);
    Row { margins(20, 14, 20, 2), m_control, Stretch() }.attachTo(this);
}

PaneValue<int> aiTabSelection(UserDefaults &defaults, const Setting<QString> &key, QStringList raws)
{
    UserDefaults *store = &defaults;
    // indexOf gives -1 for an unknown string and max lifts that to 0: with raws a, b, c a stored b
    // reads 1 and a stored x reads 0.
    return PaneValue<int>([store, key, raws] { return std::max(0, int(raws.indexOf(store->get(key)))); },
        [store, key, raws](const int &index) {
            if (index >= 0 && index < raws.size())
                store->set(key, raws.at(index));
        },
        [store, key](QObject *context, std::function<void()> onChange) {
            return QObject::connect(store, &UserDefaults::changed, context,
                [name = key.name(), onChange = std::move(onChange)](const QString &changed) {
                    // The signal carries the name of the changed key; other keys are passed over.
                    if (changed == name)
                        onChange();
                });
        });
}

void aiSheetFrame(QDialog *sheet, QSize size, const QString &title, QLabel *error, QPushButton *confirm,
    QPushButton *cancel)
{
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setFixedSize(size);
    sheet->setWindowTitle(title);
    error->setObjectName(QStringLiteral("error"));
    error->setWordWrap(true);
    QPalette red = error->palette();
    red.setColor(QPalette::WindowText, Theme::color(NamedColor::Red));
    error->setPalette(red);
    confirm->setDefault(true);
    // An auto-default button takes over Return when it has focus; turning that off leaves Return
    // with confirm.
    cancel->setAutoDefault(false);
}

QMessageBox *aiConfirmDelete(
    QWidget *parent, const ShownText &title, const ShownText &message, std::function<void()> action)
{
    auto *box = new QMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(title);
    box->setText(title);
    box->setTextFormat(Qt::PlainText);
    setPlainInformativeText(box, message);
    QPushButton *remove = box->addButton(QObject::tr("Delete"), QMessageBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("delete"));
    QPushButton *cancel = box->addButton(QMessageBox::Cancel);
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    QObject::connect(remove, &QPushButton::clicked, box, [action = std::move(action)] {
        if (action)
            action();
    });
    // open() returns at once, so the caller gets the box before the user answers and must not use
    // the pointer once it has closed.
    box->open();
    return box;
}

} // namespace Pelorin

#include "moc_AIShared.cpp"
