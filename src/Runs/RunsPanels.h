#pragma once
// A plain surface of the Runs page drawn in the scheme's colours at paint time, so a change of
// scheme repaints it right: a hairline.
#include <QWidget>

namespace Pelorin {

// A one-pixel separator line across its width.
class RunsHairline : public QWidget
{
    Q_OBJECT
public:
    explicit RunsHairline(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};

} // namespace Pelorin
