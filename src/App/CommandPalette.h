#pragma once
// The command palette over the main window: a dimmed layer and, 90 pixels from the top, the panel
// with the search field and the ranked rows. The overlay exists while AppModel.paletteOpen holds;
// every opening makes a fresh CommandPaletteModel.
#include "App/CommandPaletteModel.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;

namespace Pelorin {

class CommandPalette : public QWidget
{
    Q_OBJECT
public:
    CommandPalette(CommandPaletteModel &model, QWidget *parent = nullptr);
    QLineEdit *searchField() const { return m_search; }
    QListWidget *rows() const { return m_rows; }
    QLabel *emptyMessage() const { return m_empty; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *) override;

private:
    void refresh();

    CommandPaletteModel &m_model;
    QLineEdit *m_search;
    QListWidget *m_rows;
    QLabel *m_empty;
    QList<CommandPaletteModel::Command> m_shown;
};

// Follows AppModel.paletteOpen over `host`: creates the dim layer and panel when it turns true and
// discards them when it turns false.
class CommandPaletteOverlay : public QWidget
{
    Q_OBJECT
public:
    CommandPaletteOverlay(AppModel &app, CommandPaletteModel::Hooks hooks, QWidget *host);
    CommandPalette *palette() const { return m_palette; }
    CommandPaletteModel *model() const { return m_model; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *) override;

private:
    void sync();
    void place();

    AppModel &m_app;
    CommandPaletteModel::Hooks m_hooks;
    QPointer<CommandPaletteModel> m_model;
    QPointer<CommandPalette> m_palette;
};

} // namespace Pelorin
