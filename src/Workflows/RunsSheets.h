#pragma once
// The Runs page's two sheets over their models: deleting runs older than a day, and tagging runs.
// Each closes itself when its model finishes; closing it otherwise leaves a running request alone.
#include "Widgets/EditSheet.h"

#include <QDialog>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace Pelorin {

class ErrorBanner;
class FlowLayout;
class RunsBulkDeleteModel;
class RunsTagSheetModel;

class RunsBulkDeleteSheet : public QDialog
{
    Q_OBJECT
public:
    explicit RunsBulkDeleteSheet(RunsBulkDeleteModel &model, QWidget *parent = nullptr);

    QDateEdit *dateEdit() const { return m_date; }
    QPushButton *deleteButton() const { return m_delete; }
    QPushButton *cancelButton() const { return m_cancel; }
    ErrorBanner *banner() const { return m_banner; }
    // Shows the confirmation; true when "Delete Runs" was chosen. Tests replace it.
    std::function<bool(const QString &title)> confirm;

private:
    void sync();

    RunsBulkDeleteModel &m_model;
    QDateEdit *m_date;
    ErrorBanner *m_banner;
    QPushButton *m_cancel;
    QPushButton *m_delete;
};

class RunsTagSheet : public EditSheet
{
    Q_OBJECT
public:
    explicit RunsTagSheet(RunsTagSheetModel &model, QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }
    QWidget *chips() const { return m_chips; }
    QLineEdit *nameField() const { return m_name; }
    QToolButton *colorWell() const { return m_color; }
    ErrorBanner *banner() const { return m_banner; }
    QPushButton *applyButton() const { return m_apply; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    void sync();
    void rebuildChips();

    RunsTagSheetModel &m_model;
    QLabel *m_title;
    QWidget *m_chips;
    FlowLayout *m_flow;
    QLineEdit *m_name;
    QToolButton *m_color;
    ErrorBanner *m_banner;
    QPushButton *m_cancel;
    QPushButton *m_apply;
    QString m_chipsKey;
};

} // namespace Pelorin
