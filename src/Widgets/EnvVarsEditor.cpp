/*
 * Edits a list of key and value rows: m_rows holds the data, and the line widgets are a view made
 * from it. Adding, removing, setRows() and setTestingMode() change the state and have rebuild()
 * make every line anew. Typing goes the other way, from a field into the row with its id, without
 * a rebuild, so the field being typed in survives. User changes emit rowsChanged() once m_rows is
 * up to date; setRows() emits nothing.
 */
#include "Widgets/EnvVarsEditor.h"

#include "Shared/Outside.h"
#include "Widgets/Icons.h"
#include "Widgets/Pointer.h"
#include "Widgets/StoredTextEdit.h"
#include "Widgets/Theme.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace Pelorin {

EnvVarsEditor::EnvVarsEditor(bool validateKeys, QString keyPrompt, QWidget *parent)
    : QWidget(parent)
    , m_validateKeys(validateKeys)
    , m_keyPrompt(std::move(keyPrompt))
    , m_list(new QVBoxLayout)
    , m_add(
          new QPushButton(Icons::get(QStringLiteral("plus")), validateKeys ? tr("Add Variable") : tr("Add")))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_list->setSpacing(6);
    column->addLayout(m_list);
    m_add->setFlat(true);
    setPointer(m_add);
    column->addWidget(m_add, 0, Qt::AlignLeft);
    connect(m_add, &QPushButton::clicked, this, [this] {
        m_rows.append(EnvVarRow {});
        rebuild();
        Q_EMIT rowsChanged();
    });
    rebuild();
}

void EnvVarsEditor::setTestingMode(const QString &emptyHint)
{
    m_keyWidth = 200;
    m_removeTip = tr("Remove variable");
    // The hint is made once and put above the rows; a later call only changes its text. The
    // rebuild below gives lines already on screen the new key width and tooltip, and settles
    // whether the hint shows.
    if (!m_hint) {
        m_hint = new QLabel(emptyHint);
        m_hint->setTextFormat(Qt::PlainText);
        m_hint->setWordWrap(true);
        m_hint->setForegroundRole(QPalette::PlaceholderText);
        static_cast<QVBoxLayout *>(layout())->insertWidget(0, m_hint);
    }
    m_hint->setText(emptyHint);
    rebuild();
}

void EnvVarsEditor::setRows(QList<EnvVarRow> rows)
{
    m_rows = std::move(rows);
    rebuild();
}

void EnvVarsEditor::rebuild()
{
    // takeAt() hands over the item but deletes nothing, so the item and its line both go here. The
    // line takes its fields, its button and their connections with it.
    while (QLayoutItem *item = m_list->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (const EnvVarRow &row : m_rows) {
        auto *line = new QWidget;
        auto *h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(6);
        // The rows as stored: a text too long to edit shows its start, read-only, and stays as stored.
        auto *key = new QLineEdit;
        setStoredText(key, Outside(row.key));
        key->setPlaceholderText(m_keyPrompt);
        key->setFont(mono);
        key->setMaximumWidth(m_keyWidth);
        auto *value = new QLineEdit;
        setStoredText(value, Outside(row.value));
        value->setPlaceholderText(tr("value"));
        value->setFont(mono);
        auto *remove = new QToolButton;
        remove->setIcon(Icons::get(QStringLiteral("minus.circle")));
        remove->setAutoRaise(true);
        remove->setToolTip(m_removeTip.isEmpty() ? tr("Remove") : m_removeTip);
        setPointer(remove);
        // The handlers keep the id, since an index or a reference into m_rows would go stale once
        // a row is removed or the list replaced.
        const QUuid id = row.id;
        const auto colorKey = [this, key] {
            QPalette p = key->palette();
            // An empty key keeps the normal colour, so a row just added doesn't start out red.
            const bool bad = m_validateKeys && !key->text().isEmpty() && !EnvVars::isKeyValid(key->text());
            p.setColor(QPalette::Text, bad ? Theme::color(NamedColor::Red) : Theme::primaryLabel());
            key->setPalette(p);
        };
        colorKey();
        // textEdited comes from the user's editing and not from setText(), so filling a field
        // never writes back to its row.
        connect(key, &QLineEdit::textEdited, this, [this, id, colorKey](const QString &text) {
            for (EnvVarRow &r : m_rows) {
                if (r.id == id)
                    r.key = text;
            }
            colorKey();
            Q_EMIT rowsChanged();
        });
        connect(value, &QLineEdit::textEdited, this, [this, id](const QString &text) {
            for (EnvVarRow &r : m_rows) {
                if (r.id == id)
                    r.value = text;
            }
            Q_EMIT rowsChanged();
        });
        connect(remove, &QToolButton::clicked, this, [this, id] {
            m_rows.removeIf([&](const EnvVarRow &r) { return r.id == id; });
            // Queued, because a rebuild deletes the very button whose click is being handled.
            // Until it runs, the removed line is still on screen, but its id matches no row.
            QMetaObject::invokeMethod(this, &EnvVarsEditor::rebuild, Qt::QueuedConnection);
            Q_EMIT rowsChanged();
        });
        h->addWidget(key);
        h->addWidget(value, 1);
        h->addWidget(remove);
        m_list->addWidget(line);
    }
    // setRows() takes lists of any length: one at or past the limit is shown whole, with adding
    // off until enough rows are removed.
    m_add->setEnabled(m_rows.size() < EnvVars::maxAddableRows);
    if (m_hint)
        m_hint->setVisible(m_rows.isEmpty());
}

} // namespace Pelorin

#include "moc_EnvVarsEditor.cpp"
