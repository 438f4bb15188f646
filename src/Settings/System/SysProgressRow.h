#pragma once
// One line of work in progress: a small spinner and the text in the secondary style.
#include "Shared/ShownText.h"

#include <QWidget>

class QLabel;

namespace Pelorin {

class SysProgressRow : public QWidget
{
    Q_OBJECT
public:
    explicit SysProgressRow(const ShownText &text, QWidget *parent = nullptr);
    QLabel *label() const { return m_label; }

private:
    QLabel *m_label;
};

} // namespace Pelorin
