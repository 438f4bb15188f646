#pragma once
// A grouped form for the settings panes: titled sections of rows, each a label on the leading
// side (optionally over a second, smaller line) and its value on the trailing side, with an
// optional footnote under the section. Rows are widgets, so a pane hides a row by hiding it.
// Main thread.
#include <QGroupBox>
#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace Pelorin {

class SettingsSection : public QWidget
{
    Q_OBJECT
public:
    // An empty title gives a section without a header.
    explicit SettingsSection(const QString &title, QWidget *parent = nullptr);

    // A labelled row; returns the row (hide it to hide label and value).
    QWidget *addRow(const QString &label, QWidget *value);
    QWidget *addRow(const QString &label, const QString &detail, QWidget *value);
    // A widget across the whole width (or placed in it by `alignment`).
    QWidget *addWide(QWidget *widget, Qt::Alignment alignment = {});
    // A note in the caption size and the secondary colour, under the section's box.
    QLabel *setFooter(const QString &text);

private:
    QGroupBox *m_box;
    QVBoxLayout *m_rows;
    QLabel *m_footer = nullptr;
};

namespace SettingsForm {

// `pane` gets a scrolling column of `sections`, then space.
void install(QWidget *pane, std::initializer_list<QWidget *> sections);
// A plain-text label: runner and cloud texts never render as markup.
QLabel *plainLabel(const QString &text = {}, QWidget *parent = nullptr);
// The caption font (a little smaller than the body) and the secondary colour.
QLabel *caption(const QString &text, QWidget *parent = nullptr);
void setCaptionStyle(QLabel *label);
QFont monospaced(double scale = 1.0);

} // namespace SettingsForm

} // namespace Pelorin
