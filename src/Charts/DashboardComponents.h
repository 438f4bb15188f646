#pragma once
// Small views of the cloud dashboards: pill, app dot, eyebrow caption, copy button, code block
// and the brand mark (the avatar is in Widgets/Avatar.h). They hold only what their callers set (and the copy
// button's state).
#include "Shared/Clock.h"
#include "Shared/Outside.h"

#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <memory>
#include <vector>

class QSvgRenderer;

namespace Pelorin {

class Pill : public QLabel
{
    Q_OBJECT
public:
    Pill(const QString &text, const QColor &tint, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_tint;
};

class AppDot : public QWidget
{
    Q_OBJECT
public:
    // `color` is hex text; a text that does not parse gives the accent colour.
    AppDot(const Outside &name, const QString &color, QWidget *parent = nullptr);
    QColor dotColor() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};

class Eyebrow : public QLabel
{
    Q_OBJECT
public:
    explicit Eyebrow(const QString &text, QWidget *parent = nullptr);
};

// Clears the clipboard and puts `text` on it as plain text. A secret (an ingest key, a token) also
// carries the password-manager hint, so clipboard histories skip it.
void copyText(const QString &text, bool secret = false);

// Copies `text` to the clipboard and shows "Copied" for 1.5 s after each click; every click has its
// own wait, so a second click 1 s after the first ends the copied state when the first wait ends.
class CopyButton : public QPushButton
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds copiedFor { 1500 };
    CopyButton(QString text, QString label, QWidget *parent = nullptr, Clock &clock = Clock::system());
    ~CopyButton() override;
    bool isCopied() const { return m_copied; }
    // The text is a secret: see copyText.
    void setSecret(bool secret) { m_secret = secret; }

private:
    void copy();
    void setCopied(bool copied);
    QString m_text;
    QString m_label;
    Clock &m_clock;
    bool m_copied = false;
    bool m_secret = false;
    std::vector<std::unique_ptr<Clock::Timer>> m_waits;
};

class CodeBlock : public QWidget
{
    Q_OBJECT
public:
    CodeBlock(const QString &code, const QString &title = {}, QWidget *parent = nullptr);
};

class BrandMark : public QWidget
{
    Q_OBJECT
public:
    explicit BrandMark(int size, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSvgRenderer *m_renderer = nullptr;
};

} // namespace Pelorin
