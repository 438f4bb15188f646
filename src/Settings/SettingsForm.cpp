/*
 * Builds settings forms out of nested Qt layouts. A section is a group box holding a column of
 * rows, with an optional footer below the box, and install() stacks finished sections in a scroll
 * area that fills the pane. Ownership moves along with the layout: widgets passed in are
 * reparented into the row, box or column that shows them.
 */
#include "Settings/SettingsForm.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace Pelorin {

SettingsSection::SettingsSection(const QString &title, QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(4);
    // Qt reads a single & in a group box title as a shortcut marker, so "Disk & Health" is passed
    // as "Disk && Health" and shown with one &.
    m_box = new QGroupBox(QString(title).replace(u'&', QStringLiteral("&&")), this); // no mnemonic
    m_rows = new QVBoxLayout(m_box);
    m_rows->setSpacing(8);
    outer->addWidget(m_box);
}

QWidget *SettingsSection::addRow(const QString &label, QWidget *value)
{
    return addRow(label, QString(), value);
}

QWidget *SettingsSection::addRow(const QString &label, const QString &detail, QWidget *value)
{
    auto *row = new QWidget(m_box);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *labels = new QVBoxLayout;
    labels->setSpacing(1);
    labels->addWidget(SettingsForm::plainLabel(label, row));
    if (!detail.isEmpty()) {
        auto *second = SettingsForm::caption(detail, row);
        second->setWordWrap(true);
        labels->addWidget(second);
    }
    // The labels take all the spare width (stretch 1 against 0), which pushes the value to the
    // trailing edge.
    layout->addLayout(labels, 1);
    value->setParent(row);
    layout->addWidget(value, 0, Qt::AlignRight | Qt::AlignVCenter);
    m_rows->addWidget(row);
    return row;
}

QWidget *SettingsSection::addWide(QWidget *widget, Qt::Alignment alignment)
{
    widget->setParent(m_box);
    m_rows->addWidget(widget, 0, alignment);
    return widget;
}

QLabel *SettingsSection::setFooter(const QString &text)
{
    // The label is created on the first call and reused later, so repeated calls replace the text
    // instead of stacking footers.
    if (!m_footer) {
        m_footer = SettingsForm::caption(text, this);
        m_footer->setWordWrap(true);
        m_footer->setContentsMargins(4, 0, 4, 0);
        layout()->addWidget(m_footer);
    }
    m_footer->setText(text);
    return m_footer;
}

namespace SettingsForm {

// The pane must not have a layout yet, since Qt refuses to install a second one.
void install(QWidget *pane, std::initializer_list<QWidget *> sections)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(18);
    for (QWidget *section : sections)
        column->addWidget(section);
    column->addStretch();
    auto *scroll = new QScrollArea(pane);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
}

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Scales the label's present font, so it should be applied once per label: 10 pt becomes 8.5 pt,
// and a second call would give about 7.2 pt.
void setCaptionStyle(QLabel *label)
{
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText); // the secondary colour of either scheme
}

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = plainLabel(text, parent);
    setCaptionStyle(label);
    return label;
}

QFont monospaced(double scale)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(font.pointSizeF() * scale);
    return font;
}

} // namespace SettingsForm

} // namespace Pelorin
