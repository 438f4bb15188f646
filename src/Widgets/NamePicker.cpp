#include "Widgets/NamePicker.h"

#include "Shared/OutsideText.h"

#include <QComboBox>
#include <QEvent>

namespace Pelorin {

namespace {

// The chosen name whole as the tooltip, where the box cuts it.
void showCutName(QComboBox *box)
{
    const QFontMetrics metrics(box->font());
    const QString name = box->currentText();
    const bool cut = name.size() > 4 * box->minimumContentsLength()
        || metrics.horizontalAdvance(OutsideText::elided(name, 4 * box->minimumContentsLength()))
            > metrics.averageCharWidth() * box->minimumContentsLength();
    box->setToolTip(cut ? OutsideText::toolTip(name) : QString());
}

// Works the tooltip out again as it shows: a picker filled under a signal blocker changes its name
// without a word.
class CutNameTip : public QObject
{
public:
    explicit CutNameTip(QComboBox *box)
        : QObject(box)
        , m_box(box)
    { }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ToolTip)
            showCutName(m_box);
        return false;
    }

private:
    QComboBox *m_box;
};

} // namespace

void fitNamePicker(QComboBox *box, int characters)
{
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(characters);
    if (!box->toolTip().isEmpty())
        return;
    QObject::connect(box, &QComboBox::currentTextChanged, box, [box] { showCutName(box); });
    box->installEventFilter(new CutNameTip(box));
    showCutName(box);
}

} // namespace Pelorin
