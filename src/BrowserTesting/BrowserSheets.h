#pragma once
// The three Browser Testing sheets over their forms (BrowserSheetModels.h): the project sheet, the
// run sheet and the suite generation sheet. Each owns its form, shows the form's error in red under
// it (plain text), turns its action off while the form is busy or incomplete, closes itself when
// the form asks, and closes on Cancel (Escape), asking first once edited (EditSheet); Return triggers the
// action only while it is on. A request already sent still lands on the page.
#include "BrowserTesting/BrowserSheetModels.h"

#include "Widgets/EditSheet.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace Pelorin {

class ErrorBanner;

class BrowserSheetFrame : public EditSheet
{
    Q_OBJECT
public:
    QPushButton *actionButton() const { return m_action; }
    QLabel *errorLabel() const { return m_error; }

protected:
    BrowserSheetFrame(
        BrowserSheetModel &form, const ShownText &title, const ShownText &action, int width, QWidget *parent);
    // Lays out the title, `body`, the error line and the buttons; call once the body is built.
    void finish(QWidget *body, QWidget *busyNote = nullptr);
    virtual bool canAct() const = 0;
    virtual void act() = 0;
    void syncFrame();

private:
    BrowserSheetModel &m_form;
    QLabel *m_title;
    QLabel *m_error;
    QPushButton *m_action;
    QWidget *m_busyNote = nullptr;
};

class BrowserProjectSheet : public BrowserSheetFrame
{
    Q_OBJECT
public:
    BrowserProjectSheet(BrowserProjectSheetModel *form, QWidget *parent = nullptr);
    BrowserProjectSheetModel &form() const { return *m_form; }

protected:
    bool canAct() const override { return m_form->canSave(); }
    void act() override;

private:
    void sync();
    BrowserProjectSheetModel *m_form;
    QWidget *m_folderRow;
    QLabel *m_modeText;
};

class BrowserRunSheet : public BrowserSheetFrame
{
    Q_OBJECT
public:
    BrowserRunSheet(BrowserRunSheetModel *form, QWidget *parent = nullptr);
    BrowserRunSheetModel &form() const { return *m_form; }
    ErrorBanner *suitesError() const { return m_suitesError; }

protected:
    bool canAct() const override { return m_form->canStart(); }
    void act() override;
    void showEvent(QShowEvent *event) override;

private:
    void sync();
    BrowserRunSheetModel *m_form;
    QWidget *m_modeRow;
    QWidget *m_suiteBox;
    QWidget *m_builtInBox;
    QWidget *m_runnerRow;
    QWidget *m_snapshots;
    class RadioGroup *m_suitePicker;
    class SegmentedControl *m_modePicker;
    ErrorBanner *m_suitesError;
    int m_shownSuites = -1;
};

class BrowserGenerateSheet : public BrowserSheetFrame
{
    Q_OBJECT
public:
    BrowserGenerateSheet(BrowserGenerateSheetModel *form, QWidget *parent = nullptr);
    BrowserGenerateSheetModel &form() const { return *m_form; }

protected:
    bool canAct() const override { return m_form->canGenerate(); }
    void act() override;

private:
    void sync();
    BrowserGenerateSheetModel *m_form;
    QWidget *m_repoRow;
    QWidget *m_diffRow;
    QWidget *m_formBox;
};

} // namespace Pelorin
