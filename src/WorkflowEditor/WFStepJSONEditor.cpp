/*
 * Presents a step as editable JSON and hands an accepted edit to the callback given at
 * construction. follow() is the single place that stores the step, so Reset returns to the last
 * step followed, not to the text last applied. Apply parses the text and either shows an error
 * beside it or calls the callback.
 */
#include "WFStepJSONEditor.h"

#include "WFFormParts.h"
#include "Widgets/StoredTextEdit.h"
#include "Workflows/WorkflowJSON.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Pelorin {

WFStepJSONEditor::WFStepJSONEditor(std::function<void(const JSONValue &)> write, QWidget *parent)
    : QWidget(parent)
    , m_write(std::move(write))
    , m_text(new QPlainTextEdit(this))
    , m_error(formWrapLabel(QString(), this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(font().pointSizeF() * 0.85);
    m_text->setFont(mono);
    m_text->setMinimumHeight(140);
    m_text->setMaximumHeight(320);
    formTextColor(m_error, QPalette::WindowText, FormErrorColor);
    m_error->hide();
    auto *buttons = new QHBoxLayout;
    auto *apply = new QPushButton(QStringLiteral("Apply"), this);
    auto *reset = new QPushButton(QStringLiteral("Reset"), this);
    buttons->addWidget(apply);
    buttons->addWidget(reset);
    buttons->addStretch();
    column->addWidget(m_text);
    column->addWidget(m_error);
    column->addLayout(buttons);
    connect(apply, &QPushButton::clicked, this, &WFStepJSONEditor::apply);
    connect(reset, &QPushButton::clicked, this, &WFStepJSONEditor::reset);
}

QString WFStepJSONEditor::error() const
{
    // isHidden() reflects the label's own hide and show calls, so the error can be read even while
    // a parent widget is not on screen.
    return m_error->isHidden() ? QString() : m_error->text();
}

void WFStepJSONEditor::setError(const QString &error)
{
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
    m_text->setStyleSheet(
        error.isEmpty() ? QString() : QStringLiteral("QPlainTextEdit { border: 1px solid #E03E3E; }"));
}

void WFStepJSONEditor::follow(const JSONValue &step)
{
    // An equal step leaves unapplied typing and its error message alone. The empty-text test lets
    // the first call fill the editor even if the step equals the initial m_step.
    if (step == m_step && !storedTextOf(m_text).isEmpty())
        return;
    m_step = step;
    formSetPlain(m_text, wfPrettyText(step));
    setError(QString());
}

void WFStepJSONEditor::apply()
{
    if (m_text->isReadOnly()) // it shows the start of a step too long to edit: nothing to apply
        return;
    const std::optional<JSONValue> parsed = JSONValue::parse(storedTextOf(m_text).toUtf8());
    // Order matters: member access comes after the object test, so text such as [] stops early.
    // The type is not looked up in the catalog here.
    if (!parsed || !parsed->isObject() || !parsed->contains(u"type") || !(*parsed)["type"].string()) {
        setError(QStringLiteral("Not a step: expected a JSON object with a \"type\"."));
        return;
    }
    // Cleared before the callback, which may change the document and lead back into follow().
    setError(QString());
    if (m_write)
        m_write(*parsed);
}

void WFStepJSONEditor::reset()
{
    formSetPlain(m_text, wfPrettyText(m_step));
    setError(QString());
}

} // namespace Pelorin

#include "moc_WFStepJSONEditor.cpp"
