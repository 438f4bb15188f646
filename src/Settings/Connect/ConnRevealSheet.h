#pragma once
// The sheet of values handed out once: title, explanation, the values (one monospaced text, or a
// two-column grid from two values on), and Copy, Save… and Done. It never closes itself: Done runs
// `done`, and the presenter closes it. Nothing here keeps the values beyond the sheet.
#include "Settings/Connect/ConnReveal.h"

#include <QDialog>
#include <expected>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace Pelorin {

class ConnRevealSheet : public QDialog
{
    Q_OBJECT
public:
    ConnRevealSheet(ConnReveal reveal, std::function<void()> done, QWidget *parent = nullptr);

    // Shows `reveal` window-modal over `window`; the sheet deletes itself when closed.
    static ConnRevealSheet *present(QWidget *window, ConnReveal reveal, std::function<void()> done = {});

    bool copied() const { return m_copied; }
    QPushButton *copyButton() const { return m_copy; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *doneButton() const { return m_doneButton; }
    // The cells showing the values, in order.
    QList<QLabel *> valueLabels() const { return m_values; }

    // Save…'s writer; tests replace the panel. The path written, nothing on cancel, or the write's
    // error text, which the sheet shows above its buttons.
    using Saver = std::function<std::expected<std::optional<QString>, QString>(
        QWidget *parent, const QByteArray &bytes, const QString &name)>;
    void setSaver(Saver saver) { m_saver = std::move(saver); }
    // The last Save…'s failure; hidden while there is none.
    QLabel *saveErrorLabel() const { return m_saveError; }

protected:
    void reject() override; // Escape is Done

private:
    void copy();
    void save();
    void finish();

    ConnReveal m_reveal;
    std::function<void()> m_done;
    Saver m_saver;
    bool m_copied = false;
    QPushButton *m_copy;
    QPushButton *m_save;
    QPushButton *m_doneButton;
    QLabel *m_saveError;
    QList<QLabel *> m_values;
};

} // namespace Pelorin
