#pragma once
// Stand-in for the workflow JSON view, which lands with the workflow library's views. Delete this file
// when it does.
#include "Shared/JSONValue.h"

#include <QFontDatabase>
#include <QPlainTextEdit>

namespace Pelorin {

// A read-only JSON view that keeps a huge value from freezing the sheet.
class WFJSONBlock : public QPlainTextEdit
{
public:
    WFJSONBlock(const JSONValue &value, int maxHeight, QWidget *parent = nullptr)
        : QPlainTextEdit(parent)
    {
        setReadOnly(true);
        setLineWrapMode(QPlainTextEdit::NoWrap);
        setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        setPlainText(QString::fromUtf8(
            value
                .serialize(JSONValue::Format::Pretty, JSONValue::KeyOrder::Sorted, JSONValue::Style::Document)
                .value_or("")));
        setMaximumHeight(maxHeight);
    }
};

} // namespace Pelorin
