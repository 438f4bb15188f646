#pragma once
// A row of exclusive buttons, one per choice, with the pointing hand over it.
#include <QStringList>
#include <QWidget>

class QButtonGroup;

namespace Pelorin {

class SegmentedControl : public QWidget
{
    Q_OBJECT
public:
    explicit SegmentedControl(QWidget *parent = nullptr);

    void setOptions(const QStringList &labels);
    QStringList options() const;
    int currentIndex() const; // -1 when none is checked
    // Checks the segment without emitting activated().
    void setCurrentIndex(int index);

Q_SIGNALS:
    // The user chose a segment, also the one already checked.
    void activated(int index);

private:
    void markChecked();

    QButtonGroup *m_group;
};

} // namespace Pelorin
