#include "WFStepForm.h"

#include "WFFormLabel.h"
#include "WFFormStyle.h"
#include "WFStepFormRules.h"
#include "Widgets/Icons.h"
#include "Widgets/Pointer.h"
#include "Widgets/Theme.h"
#include "WorkflowEditorModel.h"
#include "Workflows/WFStepCatalog.h"
#include "Workflows/WorkflowJSON.h"

#include <QCache>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyleOptionGroupBox>
#include <QStylePainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace Pelorin {

namespace Rules = WFStepFormRules;
using FieldType = WFStepField::Kind::Type;

namespace {

constexpr QColor FormErrorColor(0xE0, 0x3E, 0x3E);

// A word-wrapped label that keeps its measures for its last few texts (an issue line comes and goes
// as the form follows steps) and, for each, its height for the last few widths: every layout of the
// form asks each label for them (the height twice per pass, as its height and as its minimum), and
// QLabel shapes its whole text again on each call, and on each new text.
class FormWrapLabel : public WFFormLabel
{
public:
    explicit FormWrapLabel(const QString &text, QWidget *parent)
        : WFFormLabel(text, parent)
    {
        setWordWrap(true);
    }

    int heightForWidth(int width) const override
    {
        Measures &m = measures();
        for (const auto &[w, h] : m.heights) {
            if (w == width)
                return h;
        }
        const int height = QLabel::heightForWidth(width);
        if (m.heights.size() >= 4)
            m.heights.removeFirst();
        m.heights.append({ width, height });
        return height;
    }

    QSize sizeHint() const override
    {
        Measures &m = measures();
        if (!m.hint.isValid())
            m.hint = QLabel::sizeHint();
        return m.hint;
    }

    QSize minimumSizeHint() const override
    {
        Measures &m = measures();
        if (!m.minimum.isValid())
            m.minimum = QLabel::minimumSizeHint();
        return m.minimum;
    }

protected:
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::StyleChange || event->type() == QEvent::ContentsRectChange)
            m_measures.clear();
        QLabel::changeEvent(event);
    }

private:
    struct Measures
    {
        QString text;
        QSize hint;
        QSize minimum;
        QList<std::pair<int, int>> heights; // (width, height), oldest first
    };

    Measures &measures() const
    {
        if (m_measuredFont != font() || m_measuredAlignment != alignment()) {
            m_measures.clear();
            m_measuredFont = font();
            m_measuredAlignment = alignment();
        }
        const QString shown = text();
        for (Measures &m : m_measures) {
            if (m.text == shown)
                return m;
        }
        if (m_measures.size() >= 4)
            m_measures.removeFirst();
        m_measures.append({ shown, {}, {}, {} });
        return m_measures.last();
    }

    mutable QFont m_measuredFont;
    mutable Qt::Alignment m_measuredAlignment;
    mutable QList<Measures> m_measures; // oldest first
};

// Fusion draws a group box's frame and tint by scaling a small image, which the raster engine splits
// over the thread pool for a tall box and waits on, and measures and shapes its title again, at each
// paint of the form: the box is drawn once per size, title and state over the form's plain ground
// into a pixmap the forms share, and copied in bands short enough for the engine to copy on this
// thread.
class FormGroupBox : public QGroupBox
{
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        QStyleOptionGroupBox option;
        initStyleOption(&option);
        const std::optional<QColor> ground = plainGround();
        if (!ground) {
            // Over a ground of another kind the box is drawn as the style draws it.
            painter.drawComplexControl(QStyle::CC_GroupBox, option);
            return;
        }
        const qreal ratio = devicePixelRatioF();
        Key key { size(), ratio, font(), int(option.state), int(option.subControls), int(option.features),
            int(option.textAlignment), option.textColor.rgba(), option.lineWidth, option.midLineWidth,
            int(option.direction), option.palette.cacheKey(), style(), ground->rgba(), option.text };
        QPixmap box;
        if (const QPixmap *kept = boxes().object(key)) {
            box = *kept;
        } else {
            box = QPixmap((QSizeF(size()) * ratio).toSize());
            box.setDevicePixelRatio(ratio);
            box.fill(*ground);
            QPainter into(&box);
            into.setFont(font());
            into.setPen(painter.pen());
            into.setBrush(painter.brush());
            style()->drawComplexControl(QStyle::CC_GroupBox, &option, &into, this);
            into.end();
            // A box larger than the whole cache is not kept (the cache would delete it at once).
            const qsizetype bytes = qsizetype(box.width()) * box.height() * box.depth() / 8;
            if (bytes <= boxes().maxCost())
                boxes().insert(std::move(key), new QPixmap(box), bytes);
        }
        const int band = int(BandRows / ratio);
        if (ratio != std::floor(ratio) || band < 1) {
            painter.drawPixmap(0, 0, box);
            return;
        }
        for (int y = 0; y < height(); y += band) {
            const int rows = std::min(band, height() - y);
            painter.drawPixmap(QPointF(0, y), box, QRectF(0, y * ratio, box.width(), rows * ratio));
        }
    }

private:
    static constexpr int BandRows = 32;

    // Compared as values: a text key formatted at each paint cost more than copying the box.
    struct Key
    {
        QSize size;
        qreal ratio;
        QFont font;
        int state, subControls, features, alignment;
        QRgb textColor;
        int lineWidth, midLineWidth, direction;
        qint64 palette;
        const QStyle *style;
        QRgb ground;
        QString title;
        friend bool operator==(const Key &, const Key &) = default;
        friend size_t qHash(const Key &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.size.width(), key.size.height(), key.ratio, key.font, key.state,
                key.subControls, key.features, key.alignment, key.textColor, key.lineWidth, key.midLineWidth,
                key.direction, key.palette, quintptr(key.style), key.ground, key.title);
        }
    };
    // Shared by the forms; by bytes.
    static QCache<Key, QPixmap> &boxes()
    {
        static QCache<Key, QPixmap> kept(8 << 20);
        return kept;
    }

    // The colour the box is painted over, when the widget filling the ground under it (the form
    // between paints nothing) fills it with one opaque colour.
    std::optional<QColor> plainGround() const
    {
        for (const QWidget *widget = parentWidget(); widget; widget = widget->parentWidget()) {
            if (!widget->autoFillBackground() && !widget->isWindow())
                continue;
            const QBrush brush = widget->palette().brush(widget->backgroundRole());
            if (brush.style() != Qt::SolidPattern || !brush.isOpaque())
                return std::nullopt;
            return brush.color();
        }
        return std::nullopt;
    }
};

// Text of one colour: the palette's, not a style sheet's, which would be parsed and matched for each
// widget as the form is built and again at each paint.
void formTextColor(QWidget *widget, QPalette::ColorRole role, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(role, color);
    widget->setPalette(palette);
}

QLabel *formSecondary(const QString &text, QWidget *parent, bool caption = true)
{
    auto *label = new FormWrapLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    if (caption) {
        QFont f = label->font();
        f.setPointSizeF(f.pointSizeF() * 0.85);
        label->setFont(f);
    }
    formTextColor(label, QPalette::WindowText, Theme::secondaryLabel());
    return label;
}

void formSetText(QLineEdit *field, const QString &text)
{
    if (field->text() != text) {
        const QSignalBlocker block(field);
        field->setText(text);
    }
}

void formSetPlain(QPlainTextEdit *field, const QString &text)
{
    if (field->toPlainText() != text) {
        const QSignalBlocker block(field);
        field->setPlainText(text);
    }
}

QString formIssueText(
    const QList<WFIssue> &issues, const WFStepPath &path, const std::optional<QString> &field)
{
    QStringList lines;
    for (const WFIssue &issue : issues) {
        if (issue.path == path && issue.field == field) {
            const QString mark = issue.severity == WFIssue::Severity::Error ? QStringLiteral("⛔ ")
                : issue.severity == WFIssue::Severity::Warning              ? QStringLiteral("⚠ ")
                                                                            : QStringLiteral("ⓘ ");
            lines.append(mark + issue.message);
        }
    }
    return lines.join(u'\n');
}

// Widgets made after the form go last in the window's focus chain: those under `content` are put back
// before `next`, after the focusable widget that comes before it.
void formChainBefore(QWidget *next, QWidget *content)
{
    QWidget *after = next->previousInFocusChain();
    while (after != next && after->focusPolicy() == Qt::NoFocus)
        after = after->previousInFocusChain();
    QList<QWidget *> made;
    for (QWidget *w = content->nextInFocusChain(); content->isAncestorOf(w); w = w->nextInFocusChain()) {
        if (w->focusPolicy() != Qt::NoFocus)
            made.append(w);
    }
    for (QWidget *w : made) {
        QWidget::setTabOrder(after, w);
        after = w;
    }
}

} // namespace

// ---- key-value rows ----

WFKeyValueEditor::WFKeyValueEditor(
    const QString &keyPlaceholder, std::function<void(const Pairs &)> write, QWidget *parent)
    : QWidget(parent)
    , m_keyPlaceholder(keyPlaceholder)
    , m_write(std::move(write))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(4);
    column->addLayout(m_rows);
    auto *add = new QToolButton(this);
    add->setStyle(WFFormStyle::instance());
    add->setText(QStringLiteral("Add Row"));
    add->setIcon(Icons::get(QStringLiteral("plus")));
    add->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    add->setAutoRaise(true);
    setPointer(add);
    connect(add, &QToolButton::clicked, this, &WFKeyValueEditor::addRow);
    column->addWidget(add, 0, Qt::AlignLeft);
}

void WFKeyValueEditor::show(const Pairs &pairs)
{
    if (pairs == m_lastShown)
        return;
    m_lastShown = pairs;
    // The map our own rows wrote coming back changes nothing on screen (keeps focus, empty rows).
    QMap<QString, QString> own;
    for (const auto &[key, value] : rows()) {
        if (!key.isEmpty())
            own.insert(key, value);
    }
    Pairs ownPairs;
    for (auto it = own.cbegin(); it != own.cend(); ++it)
        ownPairs.append({ it.key(), it.value() });
    if (ownPairs == pairs)
        return;
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto &[key, value] : pairs)
        appendRow(key, value);
}

WFKeyValueEditor::Pairs WFKeyValueEditor::rows() const
{
    Pairs out;
    for (int i = 0; i < m_rows->count(); ++i) {
        QWidget *row = m_rows->itemAt(i)->widget();
        const auto fields = row->findChildren<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
        out.append({ fields.value(0)->text(), fields.value(1)->text() });
    }
    return out;
}

QList<QLineEdit *> WFKeyValueEditor::keyFields() const
{
    QList<QLineEdit *> out;
    for (int i = 0; i < m_rows->count(); ++i)
        out.append(m_rows->itemAt(i)
                       ->widget()
                       ->findChildren<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly)
                       .value(0));
    return out;
}

void WFKeyValueEditor::appendRow(const QString &key, const QString &value)
{
    auto *row = new QWidget(this);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    auto *keyField = new QLineEdit(key, row);
    keyField->setStyle(WFFormStyle::instance());
    keyField->setPlaceholderText(m_keyPlaceholder);
    auto *equals = formSecondary(QStringLiteral("="), row, false);
    auto *valueField = new QLineEdit(value, row);
    valueField->setStyle(WFFormStyle::instance());
    valueField->setPlaceholderText(QStringLiteral("Value"));
    auto *remove = new QToolButton(row);
    remove->setStyle(WFFormStyle::instance());
    remove->setIcon(Icons::get(QStringLiteral("minus.circle")));
    remove->setAutoRaise(true);
    setPointer(remove);
    line->addWidget(keyField, 1);
    line->addWidget(equals);
    line->addWidget(valueField, 1);
    line->addWidget(remove);
    m_rows->addWidget(row);
    connect(keyField, &QLineEdit::textEdited, this, &WFKeyValueEditor::written);
    connect(valueField, &QLineEdit::textEdited, this, &WFKeyValueEditor::written);
    connect(remove, &QToolButton::clicked, this, [this, row] {
        m_rows->removeWidget(row);
        row->deleteLater();
        row->hide();
        row->setParent(nullptr);
        written();
    });
}

void WFKeyValueEditor::addRow()
{
    appendRow(QString(), QString());
    written();
}

void WFKeyValueEditor::written()
{
    const Pairs current = rows();
    if (m_write)
        m_write(current);
}

// ---- step JSON ----

WFStepJSONEditor::WFStepJSONEditor(std::function<void(const JSONValue &)> write, QWidget *parent)
    : QWidget(parent)
    , m_write(std::move(write))
    , m_text(new QPlainTextEdit(this))
    , m_error(new FormWrapLabel(QString(), this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(font().pointSizeF() * 0.85);
    m_text->setFont(mono);
    m_text->setMinimumHeight(140);
    m_text->setMaximumHeight(320);
    formTextColor(m_error, QPalette::WindowText, FormErrorColor);
    m_error->hide();
    auto *buttons = new QHBoxLayout;
    auto *apply = new QPushButton(QStringLiteral("Apply"), this);
    apply->setStyle(WFFormStyle::instance());
    auto *reset = new QPushButton(QStringLiteral("Reset"), this);
    reset->setStyle(WFFormStyle::instance());
    buttons->addWidget(apply);
    buttons->addWidget(reset);
    buttons->addStretch();
    column->addWidget(m_text);
    column->addWidget(m_error);
    column->addLayout(buttons);
    connect(apply, &QPushButton::clicked, this, &WFStepJSONEditor::apply);
    connect(reset, &QPushButton::clicked, this, &WFStepJSONEditor::reset);
}

QString WFStepJSONEditor::error() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}

void WFStepJSONEditor::setError(const QString &error)
{
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
    m_text->setStyleSheet(
        error.isEmpty() ? QString() : QStringLiteral("QPlainTextEdit { border: 1px solid #E03E3E; }"));
}

void WFStepJSONEditor::follow(const JSONValue &step)
{
    if (step == m_step && !m_text->toPlainText().isEmpty())
        return;
    m_step = step;
    formSetPlain(m_text, wfPrettyText(step));
    setError(QString());
}

void WFStepJSONEditor::apply()
{
    const std::optional<JSONValue> parsed = JSONValue::parse(m_text->toPlainText().toUtf8());
    if (!parsed || !parsed->isObject() || !parsed->contains(u"type") || !(*parsed)["type"].string()) {
        setError(QStringLiteral("Not a step: expected a JSON object with a \"type\"."));
        return;
    }
    setError(QString());
    if (m_write)
        m_write(*parsed);
}

void WFStepJSONEditor::reset()
{
    formSetPlain(m_text, wfPrettyText(m_step));
    setError(QString());
}

// ---- the form ----

WFStepForm::WFStepForm(WorkflowEditorModel &editor, WFStepPath path, QWidget *parent)
    : QWidget(parent)
    , m_editor(editor)
    , m_path(std::move(path))
{
    const JSONValue step = m_editor.step(m_path);
    const WFStepKind *kind = Rules::kindOf(step);
    m_kindType = kind ? kind->type : QString();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);

    // Header.
    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    auto *icon = new QLabel(this);
    const QString symbol
        = kind && Icons::has(kind->symbol) ? kind->symbol : QStringLiteral("questionmark.square.dashed");
    icon->setPixmap(Icons::pixmap(symbol, 26, Theme::accent(), devicePixelRatioF()));
    icon->setFixedWidth(30);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *title = new WFFormLabel(this);
    QFont headline = title->font();
    headline.setWeight(QFont::DemiBold);
    title->setFont(headline);
    m_location = formSecondary(QStringLiteral("Step ") + m_path.label(), this);
    titles->addWidget(title);
    titles->addWidget(m_location);
    auto *typeMenu = new QToolButton(this);
    typeMenu->setStyle(WFFormStyle::instance());
    typeMenu->setText(QStringLiteral("Change Type"));
    typeMenu->setToolTip(QStringLiteral("Convert this step, keeping fields both types share"));
    typeMenu->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(typeMenu);
    for (const WFStepKind::Category category : WFStepKind::allCategories()) {
        menu->addSection(WFStepKind::categoryName(category));
        for (const WFStepKind &k : WFStepCatalog::all()) {
            if (k.category != category)
                continue;
            QAction *action = menu->addAction(k.label);
            if (Icons::has(k.symbol))
                action->setIcon(Icons::get(k.symbol));
            const QString type = k.type;
            connect(action, &QAction::triggered, this, [this, type] { convertTo(type); });
        }
    }
    typeMenu->setMenu(menu);
    header->addWidget(icon);
    header->addLayout(titles, 1);
    header->addWidget(typeMenu, 0, Qt::AlignTop);
    column->addLayout(header);
    if (kind)
        column->addWidget(formSecondary(kind->summary, this, false));
    QLabel *stepIssues = issueLabel(std::nullopt);
    column->addWidget(stepIssues);
    m_refreshers.append({ [this, title](const JSONValue &s) {
        const WFStepKind *k = Rules::kindOf(s);
        title->setText(k ? k->label : s["type"].string().value_or(QStringLiteral("Unknown step")));
    } });

    // The kind's fields.
    if (kind && !kind->fields.isEmpty()) {
        auto *group = new FormGroupBox(kind->label, this);
        auto *form = new QVBoxLayout(group);
        form->setSpacing(8);
        for (const WFStepField &field : kind->fields) {
            form->addLayout(fieldEditor(field, group));
            form->addWidget(issueLabel(field.key, group));
        }
        column->addWidget(group);
    }
    if (kind && (!kind->slots.isEmpty() || kind->hasBranches))
        column->addWidget(nestedSection());

    // Execution options, then the JSON, both collapsed at first.
    column->addLayout(collapsible(QStringLiteral("Execution options"), &m_showCommon, [this](QWidget *box) {
        auto *common = new QWidget(box);
        auto *commonColumn = new QVBoxLayout(common);
        commonColumn->setContentsMargins(0, 0, 0, 0);
        for (const WFStepField &field : WFStepCatalog::commonFields()) {
            commonColumn->addLayout(fieldEditor(field, common));
            commonColumn->addWidget(issueLabel(field.key, common));
        }
        return common;
    }));
    column->addLayout(collapsible(QStringLiteral("JSON"), &m_showJSON, [this](QWidget *box) {
        m_json = new WFStepJSONEditor([this](const JSONValue &s) { write(s); }, box);
        m_refreshers.append({ [this](const JSONValue &s) { m_json->follow(s); } });
        return m_json;
    }));

    auto *remove = new QPushButton(QStringLiteral("Delete Step"), this);
    remove->setStyle(WFFormStyle::instance());
    formTextColor(remove, QPalette::ButtonText, FormErrorColor);
    connect(remove, &QPushButton::clicked, this, [this] { m_editor.deleteSelected(); });
    column->addWidget(remove, 0, Qt::AlignLeft);
    column->addStretch();
    refresh();
}

QLabel *WFStepForm::issueLabel(const std::optional<QString> &field, QWidget *parent)
{
    auto *label = new FormWrapLabel(QString(), parent ? parent : this);
    QFont f = label->font();
    f.setPointSizeF(f.pointSizeF() * 0.85);
    label->setFont(f);
    formTextColor(label, QPalette::WindowText, FormErrorColor);
    m_refreshers.append({ [this, label, field](const JSONValue &) {
        const QString text = formIssueText(m_issues, m_path, field);
        label->setText(text);
        label->setVisible(!text.isEmpty());
    } });
    return label;
}

// Most forms are never opened past their fields: a section is made when first opened, and Tab takes
// its fields where it would have had they been made with the form.
QLayout *WFStepForm::collapsible(const QString &title, bool *open, std::function<QWidget *(QWidget *)> make)
{
    // A layout, not a widget: the form's widgets are each shown, hidden and painted with it.
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, this));
    auto *toggle = new QToolButton(this);
    toggle->setStyle(WFFormStyle::instance());
    toggle->setText(title);
    toggle->setCheckable(true);
    toggle->setChecked(*open);
    toggle->setArrowType(*open ? Qt::DownArrow : Qt::RightArrow);
    toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggle->setAutoRaise(true);
    QFont f = toggle->font();
    f.setWeight(QFont::DemiBold);
    toggle->setFont(f);
    column->addWidget(toggle);
    auto show = [this, column, toggle, open, make = std::move(make), content = (QWidget *)nullptr](
                    bool on) mutable {
        *open = on;
        toggle->setArrowType(on ? Qt::DownArrow : Qt::RightArrow);
        if (on && !content) {
            const qsizetype made = m_refreshers.size();
            content = make(this);
            content->setVisible(false);
            column->addWidget(content);
            formChainBefore(toggle, content);
            const JSONValue step = m_editor.step(m_path);
            for (qsizetype i = made; i < m_refreshers.size(); ++i)
                m_refreshers.at(i).apply(step);
        }
        if (content)
            content->setVisible(on);
    };
    if (*open)
        show(true);
    connect(toggle, &QToolButton::toggled, this, show);
    return column;
}

void WFStepForm::write(const JSONValue &step)
{
    // A form about to be replaced may name a path that holds another step now.
    if (m_stale)
        return;
    m_editor.setStep(m_path, step);
}

void WFStepForm::refresh()
{
    // Each issue label reads the step's issues, not the whole document's.
    m_issues.clear();
    for (const WFIssue &issue : m_editor.shownIssues()) {
        if (issue.path == m_path)
            m_issues.append(issue);
    }
    const JSONValue step = m_editor.step(m_path);
    for (const Refresher &refresher : m_refreshers)
        refresher.apply(step);
}

void WFStepForm::retarget(const WFStepPath &path)
{
    m_path = path;
    m_stale = false;
    m_location->setText(QStringLiteral("Step ") + m_path.label());
    refresh();
}

void WFStepForm::convertTo(const QString &type)
{
    const WFStepKind *kind = WFStepCatalog::kind(type);
    if (!kind)
        return;
    if (const std::optional<JSONValue> next = Rules::converted(m_editor.step(m_path), *kind))
        write(*next);
}

QLayout *WFStepForm::fieldEditor(const WFStepField &field, QWidget *box)
{
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    const QString label = Rules::label(field);
    const auto current = [this] { return m_editor.step(m_path); };
    QWidget *control = nullptr;
    switch (field.kind.type) {
    case FieldType::Int:
    case FieldType::Number:
    case FieldType::Text:
    case FieldType::StringList: {
        auto *row = new QHBoxLayout;
        row->addWidget(new WFFormLabel(label, box));
        auto *edit = new QLineEdit(box);
        edit->setStyle(WFFormStyle::instance());
        edit->setPlaceholderText(field.placeholder.value_or(QString()));
        row->addWidget(edit, 1);
        control = edit;
        if (field.kind.type == FieldType::Int) {
            QLocale locale;
            locale.setNumberOptions(QLocale::OmitGroupSeparator);
            auto *validator = new QIntValidator(edit);
            validator->setLocale(locale);
            edit->setValidator(validator);
            connect(edit, &QLineEdit::textEdited, this, [this, field, current, locale](const QString &text) {
                bool ok = false;
                const qint64 value = locale.toLongLong(text, &ok);
                if (text.isEmpty() || ok)
                    write(Rules::withInteger(
                        current(), field, text.isEmpty() ? std::nullopt : std::optional(value)));
            });
            m_refreshers.append({ [edit, field, locale](const JSONValue &s) {
                const auto value = Rules::integer(s, field);
                bool ok = false;
                const qint64 shown = locale.toLongLong(edit->text(), &ok);
                if (!(value && ok && shown == *value) && !(!value && edit->text().isEmpty()))
                    formSetText(edit, value ? locale.toString(*value) : QString());
            } });
        } else if (field.kind.type == FieldType::Number) {
            QLocale locale;
            locale.setNumberOptions(QLocale::OmitGroupSeparator);
            auto *validator = new QDoubleValidator(edit);
            validator->setLocale(locale);
            edit->setValidator(validator);
            connect(edit, &QLineEdit::textEdited, this, [this, field, current, locale](const QString &text) {
                bool ok = false;
                const double value = locale.toDouble(text, &ok);
                if (text.isEmpty() || ok)
                    write(Rules::withNumber(
                        current(), field, text.isEmpty() ? std::nullopt : std::optional(value)));
            });
            m_refreshers.append({ [edit, field, locale](const JSONValue &s) {
                const auto value = Rules::number(s, field);
                bool ok = false;
                const double shown = locale.toDouble(edit->text(), &ok);
                if (!(value && ok && shown == *value) && !(!value && edit->text().isEmpty()))
                    formSetText(edit, value ? locale.toString(*value, 'g', 17) : QString());
            } });
        } else if (field.kind.type == FieldType::StringList) {
            connect(edit, &QLineEdit::textEdited, this, [this, field, current](const QString &text) {
                write(Rules::withListText(current(), field, text));
            });
            m_refreshers.append({ [edit, field](const JSONValue &s) {
                // Typing "a, " must not be rewritten to "a" under the cursor (and a field not
                // typed in shows the list as it is, without reading its text back).
                if (!edit->hasFocus() || Rules::withListText(s, field, edit->text()) != s)
                    formSetText(edit, Rules::listText(s, field));
            } });
        } else {
            connect(edit, &QLineEdit::textEdited, this, [this, field, current](const QString &text) {
                write(Rules::withText(current(), field, text));
            });
            m_refreshers.append(
                { [edit, field](const JSONValue &s) { formSetText(edit, Rules::text(s, field)); } });
            if (field.key == u"workflowId") {
                const QString editedId = m_editor.editorKey();
                QList<WorkflowItem> others;
                for (const WorkflowItem &item : m_editor.library().items()) {
                    if (item.id != editedId)
                        others.append(item);
                }
                if (!others.isEmpty()) {
                    auto *pick = new QToolButton(box);
                    pick->setStyle(WFFormStyle::instance());
                    pick->setText(QStringLiteral("Pick"));
                    pick->setPopupMode(QToolButton::InstantPopup);
                    auto *menu = new QMenu(pick);
                    for (const WorkflowItem &item : others) {
                        const QString id = item.id;
                        menu->addAction(
                            item.name + QStringLiteral(" (") + id + u')', this, [this, field, current, id] {
                                write(wfSetting(current().isObject()
                                        ? current()
                                        : JSONValue::object(QList<JSONValue::Member>()),
                                    field.key, JSONValue(id)));
                            });
                    }
                    pick->setMenu(menu);
                    row->addWidget(pick);
                }
            }
        }
        column->addLayout(row);
        break;
    }
    case FieldType::Multiline:
    case FieldType::Code: {
        column->addWidget(new WFFormLabel(label, box));
        auto *edit = new QPlainTextEdit(box);
        const bool code = field.kind.type == FieldType::Code;
        if (code)
            edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        edit->setMinimumHeight(code ? 90 : 60);
        edit->setMaximumHeight(220);
        connect(edit, &QPlainTextEdit::textChanged, this,
            [this, edit, field, current] { write(Rules::withText(current(), field, edit->toPlainText())); });
        m_refreshers.append(
            { [edit, field](const JSONValue &s) { formSetPlain(edit, Rules::text(s, field)); } });
        column->addWidget(edit);
        control = edit;
        break;
    }
    case FieldType::Bool: {
        auto *check = new QCheckBox(label, box);
        connect(check, &QCheckBox::toggled, this,
            [this, field, current](bool on) { write(Rules::withFlag(current(), field, on)); });
        m_refreshers.append({ [check, field](const JSONValue &s) {
            const QSignalBlocker block(check);
            check->setChecked(Rules::flag(s, field));
        } });
        column->addWidget(check);
        control = check;
        break;
    }
    case FieldType::Choice: {
        auto *row = new QHBoxLayout;
        row->addWidget(new WFFormLabel(label, box));
        auto *combo = new QComboBox(box);
        row->addWidget(combo, 1);
        connect(combo, &QComboBox::activated, this, [this, combo, field, current](int index) {
            write(Rules::withChoice(current(), field, combo->itemData(index).toString()));
        });
        m_refreshers.append({ [combo, field](const JSONValue &s) {
            const QSignalBlocker block(combo);
            const auto choices = Rules::choices(s, field);
            if (combo->count() != choices.size()
                || combo->itemText(combo->count() - 1) != choices.last().first) {
                combo->clear();
                for (const auto &[shown, value] : choices)
                    combo->addItem(shown, value);
            }
            combo->setCurrentIndex(combo->findData(Rules::text(s, field)));
        } });
        column->addLayout(row);
        control = combo;
        break;
    }
    case FieldType::StringMap: {
        column->addWidget(new WFFormLabel(label, box));
        auto *map = new WFKeyValueEditor(
            field.key == u"fields" ? QStringLiteral("Selector") : QStringLiteral("Name"),
            [this, field, current](
                const WFKeyValueEditor::Pairs &pairs) { write(Rules::withPairs(current(), field, pairs)); },
            box);
        m_refreshers.append({ [map, field](const JSONValue &s) { map->show(Rules::pairs(s, field)); } });
        column->addWidget(map);
        control = map;
        break;
    }
    }
    if (field.help)
        column->addWidget(formSecondary(*field.help, box));
    m_fields.insert(field.key, control);
    return column;
}

QWidget *WFStepForm::nestedSection()
{
    auto *group = new FormGroupBox(QStringLiteral("Nested steps"), this);
    auto *column = new QVBoxLayout(group);
    const WFStepKind *kind = Rules::kindOf(m_editor.step(m_path));
    if (kind->hasBranches) {
        auto *count = new WFFormLabel(group);
        auto *row = new QHBoxLayout;
        auto *add = new QPushButton(QStringLiteral("Add Branch"), group);
        add->setStyle(WFFormStyle::instance());
        auto *removeLast = new QPushButton(QStringLiteral("Remove Last Branch"), group);
        removeLast->setStyle(WFFormStyle::instance());
        row->addWidget(add);
        row->addWidget(removeLast);
        row->addStretch();
        column->addWidget(count);
        column->addLayout(row);
        connect(add, &QPushButton::clicked, this, [this] {
            const JSONValue step = m_editor.step(m_path);
            QList<JSONValue> branches = Rules::branches(step);
            branches.append(JSONValue::array(QList<JSONValue>()));
            write(Rules::withBranches(step, branches));
        });
        connect(removeLast, &QPushButton::clicked, this, [this] {
            const JSONValue step = m_editor.step(m_path);
            QList<JSONValue> branches = Rules::branches(step);
            if (!branches.isEmpty())
                branches.removeLast();
            write(Rules::withBranches(step, branches));
        });
        m_refreshers.append({ [count, removeLast](const JSONValue &s) {
            const qsizetype n = Rules::branches(s).size();
            count->setText(QStringLiteral("Branches: %1").arg(n));
            removeLast->setEnabled(n >= 2);
        } });
    }
    for (const QString &key : kind->slots) {
        auto *row = new QHBoxLayout;
        const QString slotLabel = WFStepCatalog::slotLabel(key);
        row->addWidget(new WFFormLabel(slotLabel, group));
        auto *count = formSecondary(QString(), group, false);
        auto *remove = new QPushButton(QStringLiteral("Remove"), group);
        remove->setStyle(WFFormStyle::instance());
        remove->setFlat(true);
        setPointer(remove);
        auto *add = new QPushButton(QStringLiteral("Add ") + slotLabel + QStringLiteral(" Branch"), group);
        add->setStyle(WFFormStyle::instance());
        row->addWidget(count);
        row->addWidget(remove);
        row->addWidget(add);
        row->addStretch();
        column->addLayout(row);
        connect(remove, &QPushButton::clicked, this,
            [this, key] { write(Rules::withoutMember(m_editor.step(m_path), key)); });
        connect(add, &QPushButton::clicked, this, [this, key] {
            if (!m_stale)
                m_editor.addSlot(m_path, WFSlot { key, std::nullopt });
        });
        m_refreshers.append({ [count, remove, add, key](const JSONValue &s) {
            const JSONValue member = s[key];
            const bool present = !member.isNull();
            const qsizetype n = member.isArray() ? member.count() : 0;
            count->setText(QStringLiteral("%1 step%2").arg(n).arg(n == 1 ? QString() : QStringLiteral("s")));
            count->setVisible(present);
            remove->setVisible(present && n == 0 && key != u"thenSteps" && key != u"steps");
            add->setVisible(!present);
        } });
    }
    column->addWidget(formSecondary(
        QStringLiteral("Edit nested steps in the outline. Drag steps onto a branch to move them in."),
        group));
    return group;
}

// ---- the inspector ----

WFInspector::WFInspector(WorkflowEditorModel &editor, QWidget *parent)
    : QWidget(parent)
    , m_editor(editor)
    , m_stack(new QStackedWidget(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_stack);
    auto *empty = new QWidget(m_stack);
    auto *emptyColumn = new QVBoxLayout(empty);
    m_emptyIcon = new QLabel(empty);
    m_emptyTitle = new WFFormLabel(empty);
    QFont f = m_emptyTitle->font();
    f.setPointSizeF(f.pointSizeF() * 1.2);
    f.setWeight(QFont::DemiBold);
    m_emptyTitle->setFont(f);
    m_emptyText = formSecondary(QString(), empty, false);
    m_emptyText->setAlignment(Qt::AlignCenter);
    emptyColumn->addStretch();
    emptyColumn->addWidget(m_emptyIcon, 0, Qt::AlignHCenter);
    emptyColumn->addWidget(m_emptyTitle, 0, Qt::AlignHCenter);
    emptyColumn->addWidget(m_emptyText);
    emptyColumn->addStretch();
    emptyColumn->setContentsMargins(24, 0, 24, 0);
    m_stack->addWidget(empty);
    auto *scroll = new QScrollArea(m_stack);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_forms = new QWidget(scroll);
    m_formColumn = new QVBoxLayout(m_forms);
    m_formColumn->setContentsMargins(0, 0, 0, 0);
    m_formColumn->setSpacing(0);
    scroll->setWidget(m_forms);
    m_stack->addWidget(scroll);
    m_checkWait.setSingleShot(true);
    m_checkWait.setInterval(CheckWaitMs);
    connect(&m_checkWait, &QTimer::timeout, this, &WFInspector::endWait);
    connect(&m_editor, &WorkflowEditorModel::selectionChanged, this, &WFInspector::sync);
    connect(&m_editor, &WorkflowEditorModel::documentChanged, this, &WFInspector::sync);
    connect(&m_editor, &WorkflowEditorModel::issuesChanged, this, &WFInspector::sync);
    sync();
}

QString WFInspector::emptyTitle() const
{
    return m_stack->currentIndex() == 0 ? m_emptyTitle->text() : QString();
}

// A form put aside stays hidden for a while: selecting a step of its kind again (undo, redo, going
// back and forth) shows it instead of building one.
void WFInspector::park(WFStepForm *form)
{
    if (!form)
        return;
    form->markStale();
    form->hide();
    m_spares.prepend(form);
    while (m_spares.size() > MaxSpareForms) {
        WFStepForm *oldest = m_spares.takeLast();
        m_formColumn->removeWidget(oldest);
        oldest->deleteLater();
    }
}

WFStepForm *WFInspector::takeSpare(const QString &kindType)
{
    for (qsizetype i = 0; i < m_spares.size(); ++i) {
        if (m_spares.at(i)->kindType() == kindType)
            return m_spares.takeAt(i);
    }
    return nullptr;
}

// The shown form is put aside until it can follow the selection: a turn of its own when a form is
// to be built, so the edit that moved the selection and the new form are two short steps, not one
// long one; and after an edit, the check of it, so the form is laid out and painted once with its
// step's issues, not again when they land (a frame at most). Meanwhile it writes nothing: its path
// may name another step now.
void WFInspector::wait(bool turn)
{
    m_form->markStale();
    m_shown.reset();
    m_waiting = true;
    m_turnPassed = !turn;
    if (!turn) {
        m_checkWait.start();
        return;
    }
    QTimer::singleShot(0, this, [this] {
        m_turnPassed = true;
        if (m_editor.issuesCurrent())
            endWait();
        else
            m_checkWait.start();
    });
}

void WFInspector::endWait()
{
    m_checkWait.stop();
    m_waiting = false;
    m_waited = true;
    sync();
}

void WFInspector::sync()
{
    if (m_waiting) {
        if (m_turnPassed && m_editor.issuesCurrent())
            endWait();
        return;
    }
    const bool waited = std::exchange(m_waited, false);
    if (m_shown && m_shown->serial == m_editor.docSerial() && m_shown->selection == m_editor.selection()
        && m_shown->issues == m_editor.shownIssues())
        return;
    const bool edited = !m_shown || m_shown->serial != m_editor.docSerial();
    m_shown = Shown { m_editor.docSerial(), m_editor.selection(), m_editor.shownIssues() };
    const std::optional<WFStepPath> path = m_editor.selectedPath();
    const bool hasStep = path && WFTree::step(m_editor.doc(), *path);
    if (hasStep) {
        const WFStepKind *kind = WFStepFormRules::kindOf(m_editor.step(*path));
        const QString kindType = kind ? kind->type : QString();
        if (m_form && m_form->path() == *path && m_form->kindType() == kindType) {
            if (waited)
                m_form->retarget(*path); // writes again
            else
                m_form->refresh();
            m_stack->setCurrentIndex(1);
            return;
        }
        // Another step of the same kind (a move, a duplicate, the next step clicked) keeps the
        // form, or takes a recent form of its kind: the editors follow the step at the new path.
        const bool keeps = m_form && m_form->kindType() == kindType;
        const bool builds = !keeps
            && std::none_of(m_spares.cbegin(), m_spares.cend(),
                [&](const WFStepForm *spare) { return spare->kindType() == kindType; });
        if (m_form && !waited && (builds || (edited && !m_editor.issuesCurrent()))) {
            wait(builds);
            return;
        }
        WFStepForm *reused = keeps ? m_form : takeSpare(kindType);
        if (reused) {
            if (reused != m_form)
                park(std::exchange(m_form, reused));
            reused->retarget(*path);
            reused->show();
            m_stack->setCurrentIndex(1);
            return;
        }
        park(std::exchange(m_form, nullptr));
        m_form = new WFStepForm(m_editor, *path, m_forms);
        m_formColumn->addWidget(m_form);
        m_form->show();
        m_stack->setCurrentIndex(1);
        return;
    }
    park(std::exchange(m_form, nullptr));
    const qsizetype n = m_editor.selection().size();
    const bool several = n >= 2;
    m_emptyTitle->setText(
        several ? QStringLiteral("%1 Steps Selected").arg(n) : QStringLiteral("No Step Selected"));
    m_emptyText->setText(several
            ? QStringLiteral("Delete, duplicate, move or wrap them from the context menu.")
            : QStringLiteral("Select a step to edit its fields, or add one with the + button."));
    m_emptyIcon->setPixmap(
        Icons::pixmap(several ? QStringLiteral("square.stack.3d.up") : QStringLiteral("sidebar.right"), 36,
            Theme::secondaryLabel(), devicePixelRatioF()));
    m_stack->setCurrentIndex(0);
}

} // namespace Pelorin

#include "moc_WFStepForm.cpp"
