#pragma once
// A column of radio buttons, one per choice: the picker of a setting with a few long choices.
#include <QStringList>
#include <QWidget>

class QButtonGroup;

namespace Pelorin {

class RadioGroup : public QWidget
{
    Q_OBJECT
public:
    explicit RadioGroup(QWidget *parent = nullptr);

    void setOptions(const QStringList &labels);
    QStringList options() const;
    int currentIndex() const; // -1 when none is checked
    // Checks the choice without emitting activated().
    void setCurrentIndex(int index);

Q_SIGNALS:
    // The user chose a button, also the one already checked.
    void activated(int index);

private:
    QButtonGroup *m_group;
};

} // namespace Pelorin
