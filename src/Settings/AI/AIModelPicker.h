#pragma once
// The provider and model rows of an AI form: a provider menu (the four known providers, plus the
// current id when the table does not know it) and a model field with a menu of the provider's known
// models. It keeps no state: it redraws from the two values and writes only through them; the
// owner of the provider value applies the provider-change rule.
#include "Panes/PaneValue.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace Pelorin {

// A form row's label as wide as the other rows of an AI form.
QLabel *aiRowLabel(const ShownText &text);

class AIModelPicker : public QWidget
{
    Q_OBJECT
public:
    // `title` names the picker for accessibility only; its rows read "Provider" and "Model".
    AIModelPicker(const QString &title, PaneValue<QString> provider, PaneValue<QString> model,
        QWidget *parent = nullptr);

    // The width of the rows' labels, which the key field's label also has.
    static constexpr int labelWidth = 140;

    QComboBox *providerBox() const { return m_provider; }
    QLineEdit *modelField() const { return m_model; }
    QToolButton *knownModels() const { return m_known; }

private:
    void update();

    PaneValue<QString> m_providerValue;
    PaneValue<QString> m_modelValue;
    QComboBox *m_provider;
    QLineEdit *m_model;
    QToolButton *m_known;
};

} // namespace Pelorin
