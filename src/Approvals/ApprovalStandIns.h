#pragma once
// Stand-ins for shared pieces that land with other work (the error banner, percent formatting, the
// workflow JSON views and the main window's sheet presenter). Delete this file when they do.
#include "Shared/JSONValue.h"

#include <QDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <functional>
#include <map>

namespace Pelorin {

namespace Fmt {
inline QString percent(double value)
{
    return QString::number(qRound(value * 100)) + u'%';
}
} // namespace Fmt

inline QString wfInline(const JSONValue &value)
{
    return QString::fromUtf8(
        value.serialize(JSONValue::Format::Compact, JSONValue::KeyOrder::Sorted).value_or(""));
}

// A read-only JSON view that keeps a huge value from freezing the sheet.
class WFJSONBlock : public QPlainTextEdit
{
public:
    WFJSONBlock(const JSONValue &value, int maxHeight, QWidget *parent = nullptr)
        : QPlainTextEdit(parent)
    {
        setReadOnly(true);
        setLineWrapMode(QPlainTextEdit::NoWrap);
        setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        setPlainText(QString::fromUtf8(
            value
                .serialize(JSONValue::Format::Pretty, JSONValue::KeyOrder::Sorted, JSONValue::Style::Document)
                .value_or("")));
        setMaximumHeight(maxHeight);
    }
};

class ErrorBanner : public QLabel
{
public:
    explicit ErrorBanner(const QString &message, QWidget *parent = nullptr)
        : QLabel(QStringLiteral("⚠ ") + message, parent)
    {
        setWordWrap(true);
        setStyleSheet(
            QStringLiteral("QLabel { color: #b3261e; background: rgba(179,38,30,0.08); padding: 8px; "
                           "border-radius: 6px; }"));
    }
};

// The main window's sheets, one at a time: the most urgent wanted sheet is shown; a sheet put aside
// for a more urgent one comes back after it. Lower rank is more urgent.
class SheetPresenter : public QObject
{
public:
    enum Rank { DesktopApproval = 0, WorkflowApproval = 1, Wizard = 2, RecoveryKey = 3 };
    using Factory = std::function<QDialog *(QWidget *window)>;

    explicit SheetPresenter(QWidget *window)
        : QObject(window)
        , m_window(window)
    { }

    void present(int rank, Factory make)
    {
        m_wanted[rank] = std::move(make);
        if (m_shownRank == rank)
            drop();
        update();
    }
    void dismiss(int rank)
    {
        m_wanted.erase(rank);
        if (m_shownRank == rank)
            drop();
        update();
    }
    QDialog *shown() const { return m_shown; }

private:
    void drop()
    {
        if (m_shown) {
            QDialog *old = m_shown;
            m_shown = nullptr;
            old->hide();
            old->deleteLater();
        }
        m_shownRank = -1;
    }
    void update()
    {
        if (m_wanted.empty())
            return drop();
        const auto &[rank, make] = *m_wanted.begin();
        if (m_shownRank == rank && m_shown)
            return;
        drop();
        m_shownRank = rank;
        m_shown = make(m_window);
        m_shown->setWindowModality(Qt::WindowModal);
        m_shown->show();
    }

    QWidget *m_window;
    std::map<int, Factory> m_wanted;
    QPointer<QDialog> m_shown;
    int m_shownRank = -1;
};

} // namespace Pelorin
