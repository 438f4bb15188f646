#pragma once
// Shows a recovery key once: copy it, save it to a text file, and go on only after confirming it
// is stored somewhere safe. Hosted by the recovery key sheet and the wizard's first step.
#include <QWidget>
#include <functional>

class QCheckBox;
class QPushButton;

namespace Pelorin {

class RecoveryKeyPanelModel;

class RecoveryKeyPanel : public QWidget
{
    Q_OBJECT
public:
    RecoveryKeyPanel(RecoveryKeyPanelModel &model, std::function<void()> done, QWidget *parent = nullptr);

private:
    void saveToFile();

    RecoveryKeyPanelModel &m_model;
    QCheckBox *m_saved = nullptr;
    QPushButton *m_continue = nullptr;
};

} // namespace Pelorin
