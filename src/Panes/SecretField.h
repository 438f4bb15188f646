#pragma once
// The field of a secret the runner keeps and never sends back. `isSet` says whether the runner
// holds one (Masked::isSet of its reply); the field holds only what the user types, masked. While
// a secret is stored and nothing is typed it shows "Saved · type to replace", a green seal and,
// when the pane allows it, "Clear". The field sends nothing itself.
#include "Panes/PaneValue.h"
#include "Shared/ShownText.h"

#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace Pelorin {

class SecretField : public QWidget
{
    Q_OBJECT
public:
    // `onClear`: none offers no Clear; a pane that clears marks its own flag and passes isSet false.
    SecretField(const ShownText &title, std::optional<ShownText> detail, PaneValue<bool> isSet,
        PaneValue<QString> text, std::function<void()> onClear = {}, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    // The caption under the title; none hides it.
    void setDetail(const std::optional<ShownText> &detail);
    QLabel *detailLabel() const { return m_detail; }
    // In a form whose label column names the field, the title and caption beside it go.
    void hideHeading();
    QLabel *seal() const { return m_seal; }
    QPushButton *clearButton() const { return m_clear; }

private:
    void update();

    PaneValue<bool> m_isSet;
    PaneValue<QString> m_text;
    QLineEdit *m_field;
    QWidget *m_heading = nullptr;
    QLabel *m_detail;
    QLabel *m_seal;
    QPushButton *m_clear;
    bool m_canClear = false;
};

} // namespace Pelorin
