#pragma once
// Exclusive buttons, one per choice, in a row or a column: what the setting pickers share. A
// picker makes its kind of button; the choosing is here.
#include <QBoxLayout>
#include <QLayout>
#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;

namespace Pelorin {

class ChoiceButtons : public QWidget
{
    Q_OBJECT
public:
    void setOptions(const QStringList &labels);
    QStringList options() const;
    int currentIndex() const; // -1 when none is checked
    // Checks the choice without emitting activated(); an index with no button checks none.
    void setCurrentIndex(int index);

Q_SIGNALS:
    // The user chose a button, also the one already checked.
    void activated(int index);

protected:
    ChoiceButtons(QBoxLayout::Direction direction, int spacing, QWidget *parent);
    // The buttons in `layout` (this widget takes it), for pickers that lay them out otherwise.
    ChoiceButtons(QLayout *layout, QWidget *parent);
    virtual QAbstractButton *makeButton(const QString &label) = 0;
    // Renames one choice in place: its button, check and focus stay.
    void relabel(int index, const QString &label);
    QButtonGroup *group() const { return m_group; }

private:
    QButtonGroup *m_group;
    QStringList m_labels;
};

} // namespace Pelorin
