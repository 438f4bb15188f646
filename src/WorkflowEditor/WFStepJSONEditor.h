#pragma once
#include "Shared/JSONValue.h"

#include <QWidget>
#include <functional>

class QLabel;
class QPlainTextEdit;

namespace Pelorin {

// The selected step as pretty JSON with Apply and Reset; Apply accepts an object with a "type"
// that has a text form.
class WFStepJSONEditor : public QWidget
{
    Q_OBJECT
public:
    WFStepJSONEditor(std::function<void(const JSONValue &)> write, QWidget *parent = nullptr);
    void follow(const JSONValue &step); // the step changed: the text follows, the error clears
    void apply();
    void reset();
    QPlainTextEdit *editor() const { return m_text; }
    QString error() const;

private:
    void setError(const QString &error);
    std::function<void(const JSONValue &)> m_write;
    JSONValue m_step;
    QPlainTextEdit *m_text;
    QLabel *m_error;
};

} // namespace Pelorin
