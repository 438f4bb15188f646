#include "Widgets/RadioGroup.h"

#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace Pelorin {

namespace {

// A radio button whose label wraps when its column is short of room (a pane beside the agent),
// where Qt's one line is cut at the pane's edge. With room it is the style's radio button.
class WrappingRadioButton : public QRadioButton
{
public:
    WrappingRadioButton(const QString &text, QWidget *parent)
        : QRadioButton(text, parent)
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    QSize minimumSizeHint() const override
    {
        // The indicator and the longest word.
        int word = 0;
        for (const QString &part : text().split(u' ', Qt::SkipEmptyParts))
            word = std::max(word, fontMetrics().horizontalAdvance(part));
        return { textLeft() + word + 2, QRadioButton::minimumSizeHint().height() };
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const QRect text = fontMetrics().boundingRect(
            QRect(0, 0, std::max(1, width - textLeft()), 100000), Qt::TextWordWrap, this->text());
        return std::max(QRadioButton::sizeHint().height(), text.height() + 2);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        const QString label = option.text;
        // The indicator beside the first line; the text wrapped in the room to its right.
        option.text.clear();
        QStyleOptionButton indicator = option;
        const int line = fontMetrics().height();
        indicator.rect = style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, this);
        indicator.rect.moveTop(std::max(0, (std::min(height(), line + 4) - indicator.rect.height()) / 2));
        painter.drawPrimitive(QStyle::PE_IndicatorRadioButton, indicator);
        const QRect text = rect().adjusted(textLeft(), 1, 0, -1);
        painter.drawItemText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, palette(), isEnabled(),
            label, QPalette::WindowText);
        if (hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = fontMetrics()
                             .boundingRect(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, label)
                             .adjusted(-1, -1, 1, 1);
            painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
        }
    }

private:
    int textLeft() const
    {
        QStyleOptionButton option;
        initStyleOption(&option);
        return style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, &option, this)
            + style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, &option, this);
    }
};

} // namespace

RadioGroup::RadioGroup(QWidget *parent)
    : ChoiceButtons(QBoxLayout::TopToBottom, 4, parent)
{ }

QAbstractButton *RadioGroup::makeButton(const QString &label)
{
    return new WrappingRadioButton(label, this);
}

} // namespace Pelorin

#include "moc_RadioGroup.cpp"
