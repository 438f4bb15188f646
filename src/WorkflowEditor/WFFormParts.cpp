#include "WFFormParts.h"

#include "Shared/Outside.h"
#include "Widgets/StoredTextEdit.h"
#include "Widgets/Theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>

namespace Pelorin {

void formTextColor(QWidget *widget, QPalette::ColorRole role, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(role, color);
    widget->setPalette(palette);
}

QLabel *formWrapLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QLabel *formSecondary(const QString &text, QWidget *parent, bool caption)
{
    auto *label = formWrapLabel(text, parent);
    if (caption) {
        QFont f = label->font();
        f.setPointSizeF(f.pointSizeF() * 0.85);
        label->setFont(f);
    }
    formTextColor(label, QPalette::WindowText, Theme::secondaryLabel());
    return label;
}

// The document's texts are as stored: one too long to edit shows its start, read-only, and the
// document keeps it whole (the set is blocked, so no start is written back).
void formSetText(QLineEdit *field, const QString &text)
{
    const QSignalBlocker block(field);
    keepStoredText(field, Outside(text));
}

void formSetPlain(QPlainTextEdit *field, const QString &text)
{
    const QSignalBlocker block(field);
    keepStoredText(field, Outside(text));
}

} // namespace Pelorin
