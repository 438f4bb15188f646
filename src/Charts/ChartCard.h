#pragma once
// The titled card around one chart: title, optional subtitle, optional trailing control, content.
#include <QFrame>

namespace Pelorin {

class ChartCard : public QFrame
{
    Q_OBJECT
public:
    // The card takes ownership of `trailing` and `content`.
    ChartCard(const QString &title, const QString &subtitle, QWidget *trailing, QWidget *content,
        QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace Pelorin
