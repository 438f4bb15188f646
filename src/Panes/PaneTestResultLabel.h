#pragma once
// The result of a pane's connection test: nothing, a small spinner while testing, the success text
// in green (two lines at most) or the failure in red (three lines, selectable). Runner texts are
// shown as plain text.
#include "Panes/PaneTestResult.h"

#include <QWidget>
#include <optional>

class QLabel;

namespace Pelorin {

class BusyIndicator;

class PaneTestResultLabel : public QWidget
{
    Q_OBJECT
public:
    explicit PaneTestResultLabel(QWidget *parent = nullptr);

    void setResult(std::optional<PaneTestResult> result);
    const std::optional<PaneTestResult> &result() const { return m_result; }
    QLabel *text() const { return m_text; }
    BusyIndicator *spinner() const { return m_spinner; }

private:
    std::optional<PaneTestResult> m_result;
    BusyIndicator *m_spinner;
    QLabel *m_icon;
    QLabel *m_text;
};

} // namespace Pelorin
