#include "Panes/PaneStyle.h"

#include "Widgets/Icons.h"
#include "Widgets/Layout.h"
#include "Widgets/PageFrame.h"
#include "Widgets/Theme.h"

#include <QFontDatabase>
#include <QFormLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace Pelorin::PaneStyle {

QLabel *secondaryLabel(const ShownText &text, QWidget *parent)
{
    QLabel *label = plainLabel(text, parent);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QLabel *captionLabel(const ShownText &text, QWidget *parent)
{
    QLabel *label = secondaryLabel(text, parent);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

QLabel *symbolLabel(const QString &symbol, NamedColor tint, int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    const auto paint = [label, symbol, tint, size] {
        label->setPixmap(Icons::pixmap(symbol, size, Theme::color(tint), label->devicePixelRatioF()));
    };
    paint();
    QObject::connect(&Theme::instance(), &Theme::schemeChanged, label, paint);
    label->setFixedSize(size, size);
    return label;
}

QLabel *valueLabel(const QString &name)
{
    QLabel *label = plainLabel(ShownText());
    label->setObjectName(name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred); // fills the field column
    // A narrow pane wraps a long value under its label rather than cutting it at the pane's edge.
    label->setWordWrap(true);
    return label;
}

QWidget *titleAndDetail(const ShownText &title, const ShownText &detail)
{
    auto *label = new QWidget;
    auto *column = new QVBoxLayout(label);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    column->addWidget(plainLabel(title));
    column->addWidget(captionLabel(detail));
    return label;
}

void limitLines(QLabel *label, int lines)
{
    label->setWordWrap(true);
    label->setMaximumHeight(label->fontMetrics().lineSpacing() * lines + 2);
}

QFont monospaced(double scale)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(font.pointSizeF() * scale);
    return font;
}

void useTabularDigits(QLabel *label)
{
    // Qt 6.4 cannot ask a font for its tabular figures, but most interface fonts draw them by default.
    const QFontMetricsF metrics(label->font());
    const qreal zero = metrics.horizontalAdvance(u'0');
    for (char16_t digit = u'1'; digit <= u'9'; ++digit) {
        if (!qFuzzyCompare(metrics.horizontalAdvance(digit), zero)) {
            QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            fixed.setPointSizeF(label->font().pointSizeF());
            label->setFont(fixed);
            return;
        }
    }
}

namespace {

// The column of a pane's groups: the panes' margins, narrower in a narrow pane (beside the agent in
// the smallest window), where 24 pixels a side would leave the groups too little room.
class FormColumn : public QWidget
{
public:
    static constexpr int narrow = 440;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        const int side = width() < narrow ? 12 : 24;
        if (QLayout *column = layout(); column && column->contentsMargins().left() != side)
            column->setContentsMargins(side, 20, side, 20);
    }
};

} // namespace

void attachForm(QWidget *pane, const Layouting::Layout &content)
{
    QLayout *column = content.layout();
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(18);
    if (auto *box = qobject_cast<QBoxLayout *>(column))
        box->addStretch(); // the groups keep their heights at the top
    auto *scroll = new PageScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *form = new FormColumn;
    content.attachTo(form);
    scroll->setWidget(form);
    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
}

void setRowShown(QWidget *field, bool shown)
{
    // A form lays its fields out in the widget it manages, so the form is one of that widget's layouts.
    QWidget *box = field->parentWidget();
    if (!box)
        return;
    for (QFormLayout *form : box->findChildren<QFormLayout *>()) {
        for (int row = 0; row < form->rowCount(); ++row) {
            for (auto role : { QFormLayout::FieldRole, QFormLayout::SpanningRole }) {
                QLayoutItem *item = form->itemAt(row, role);
                if (item
                    && (item->widget() == field || (item->layout() && item->layout()->indexOf(field) >= 0))) {
                    if (form->isRowVisible(row) != shown) {
                        form->setRowVisible(row, shown);
                        // The form's box may not have laid out yet; its parent must ask it again.
                        box->updateGeometry();
                    }
                    return;
                }
            }
        }
    }
}

TintedBox::TintedBox(NamedColor tint, double opacity, QWidget *parent, bool opaque)
    : QWidget(parent)
    , m_tint(tint)
    , m_opacity(opacity)
    , m_opaque(opaque)
{ }

void TintedBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    if (m_opaque)
        p.fillPath(path, palette().color(QPalette::Window));
    p.fillPath(path, Theme::withAlpha(Theme::color(m_tint), m_opacity));
}

} // namespace Pelorin::PaneStyle

#include "moc_PaneStyle.cpp"
