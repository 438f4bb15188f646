/*
 * Lays out editable key and value lines with a remove button each and an add button below. The row
 * widgets in m_rows hold the state: rows() reads them back in layout order, and each edit,
 * addition or removal goes through written() to the host's callback. Pairs come in through show(),
 * which rebuilds the rows only when they say something else than the pairs given.
 */
#include "WFKeyValueEditor.h"

#include "Shared/Outside.h"
#include "WFFormParts.h"
#include "Widgets/Icons.h"
#include "Widgets/Pointer.h"
#include "Widgets/StoredTextEdit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pelorin {

WFKeyValueEditor::WFKeyValueEditor(
    const QString &keyPlaceholder, std::function<void(const Pairs &)> write, QWidget *parent)
    : QWidget(parent)
    , m_keyPlaceholder(keyPlaceholder)
    , m_write(std::move(write))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(4);
    column->addLayout(m_rows);
    auto *add = new QToolButton(this);
    add->setText(QStringLiteral("Add Row"));
    add->setIcon(Icons::get(QStringLiteral("plus")));
    add->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    add->setAutoRaise(true);
    setPointer(add);
    connect(add, &QToolButton::clicked, this, &WFKeyValueEditor::addRow);
    column->addWidget(add, 0, Qt::AlignLeft);
}

void WFKeyValueEditor::show(const Pairs &pairs)
{
    // Pairs equal to the last ones given leave the rows alone, whatever was typed since.
    if (pairs == m_lastShown)
        return;
    m_lastShown = pairs;
    // The map our own rows wrote coming back changes nothing on screen (keeps focus, empty rows).
    QMap<QString, QString> own;
    // Mirrors a host that stores a map: empty keys drop out, the later of two equal keys wins, and
    // the order is by key. Rows b=2, a=1 and an empty one thus match the pairs a=1, b=2.
    for (const auto &[key, value] : rows()) {
        if (!key.isEmpty())
            own.insert(key, value);
    }
    Pairs ownPairs;
    for (auto it = own.cbegin(); it != own.cend(); ++it)
        ownPairs.append({ it.key(), it.value() });
    if (ownPairs == pairs)
        return;
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        // A layout item does not own its widget, so both are deleted.
        delete item->widget();
        delete item;
    }
    for (const auto &[key, value] : pairs)
        appendRow(key, value);
}

WFKeyValueEditor::Pairs WFKeyValueEditor::rows() const
{
    Pairs out;
    for (int i = 0; i < m_rows->count(); ++i) {
        QWidget *row = m_rows->itemAt(i)->widget();
        // Direct children come in order of creation, so appendRow() must create the key field
        // before the value field.
        const auto fields = row->findChildren<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
        // A key or value too long to edit here is read back as stored, not as the start it shows.
        out.append({ storedTextOf(fields.value(0)), storedTextOf(fields.value(1)) });
    }
    return out;
}

QList<QLineEdit *> WFKeyValueEditor::keyFields() const
{
    QList<QLineEdit *> out;
    for (int i = 0; i < m_rows->count(); ++i)
        out.append(m_rows->itemAt(i)
                       ->widget()
                       ->findChildren<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly)
                       .value(0));
    return out;
}

void WFKeyValueEditor::appendRow(const QString &key, const QString &value)
{
    auto *row = new QWidget(this);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    auto *keyField = new QLineEdit(row);
    setStoredText(keyField, Outside(key));
    keyField->setPlaceholderText(m_keyPlaceholder);
    auto *equals = formSecondary(QStringLiteral("="), row, false);
    auto *valueField = new QLineEdit(row);
    setStoredText(valueField, Outside(value));
    valueField->setPlaceholderText(QStringLiteral("Value"));
    auto *remove = new QToolButton(row);
    remove->setIcon(Icons::get(QStringLiteral("minus.circle")));
    remove->setAutoRaise(true);
    setPointer(remove);
    line->addWidget(keyField, 1);
    line->addWidget(equals);
    line->addWidget(valueField, 1);
    line->addWidget(remove);
    m_rows->addWidget(row);
    // textEdited fires for the user's typing only, so filling the fields from show() writes
    // nothing back.
    connect(keyField, &QLineEdit::textEdited, this, &WFKeyValueEditor::written);
    connect(valueField, &QLineEdit::textEdited, this, &WFKeyValueEditor::written);
    connect(remove, &QToolButton::clicked, this, [this, row] {
        // The row leaves the layout first, so that written() no longer counts it. Its deletion is
        // deferred because the click comes from a button inside it.
        m_rows->removeWidget(row);
        row->deleteLater();
        row->hide();
        row->setParent(nullptr);
        written();
    });
}

void WFKeyValueEditor::addRow()
{
    appendRow(QString(), QString());
    written();
}

void WFKeyValueEditor::written()
{
    const Pairs current = rows();
    if (m_write)
        m_write(current);
}

} // namespace Pelorin

#include "moc_WFKeyValueEditor.cpp"
