#pragma once
// How an agent message row looks, for comparing a row brought up to date with one built anew.
#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolButton>

namespace Pelorin::Test {

// Lays a row out at a width as the list does: the row takes its height for that width. Reasoning
// is opened, so that it shows too.
inline void settleRow(QWidget &row, int width)
{
    for (QToolButton *toggle : row.findChildren<QToolButton *>())
        toggle->setChecked(true);
    for (int pass = 0; pass < 4; ++pass) {
        QCoreApplication::sendPostedEvents();
        row.layout()->activate();
        row.resize(width, row.heightForWidth(width));
    }
}

// What a row shows, widget by widget in layout order: kind, place and content.
inline void describeRow(const QWidget &row, const QLayout &layout, QStringList &out)
{
    using namespace Qt::StringLiterals;
    for (int index = 0; index < layout.count(); ++index) {
        QLayoutItem *item = layout.itemAt(index);
        if (QLayout *inner = item->layout()) {
            describeRow(row, *inner, out);
            continue;
        }
        const QWidget *widget = item->widget();
        if (!widget || !widget->isVisibleTo(&row))
            continue;
        QString line = QString::fromUtf8(widget->metaObject()->className()) + u' ';
        const QRect at(widget->mapTo(&row, QPoint()), widget->size());
        line += u"%1,%2 %3x%4"_s.arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height());
        if (const auto *label = qobject_cast<const QLabel *>(widget)) {
            line += u" \""_s + label->text() + u'"';
            const QImage image = label->pixmap().toImage();
            if (!image.isNull())
                line += u" icon "_s + QString::number(qHashBits(image.constBits(), image.sizeInBytes()));
        } else if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
            line += u" button \""_s + button->text() + u'"';
        } else if (const auto *text = qobject_cast<const QTextEdit *>(widget)) {
            line += u" text \""_s + text->toPlainText() + u'"';
        } else if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget)) {
            line += u" text \""_s + plain->toPlainText() + u'"';
        }
        out.append(line);
        if (widget->layout())
            describeRow(row, *widget->layout(), out);
    }
}

inline QStringList describeRow(const QWidget &row)
{
    QStringList out;
    describeRow(row, *row.layout(), out);
    return out;
}

} // namespace Pelorin::Test
