/*
 * Stacks a symbol, a title, a button and a key hint in the middle of an otherwise empty view. A
 * mouse click, Return and Enter all end in the button's clicked signal, which runs the callback
 * given to the constructor.
 */
#include "shell/EmptyNotebookView.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "screen/ChartStyle.h"
#include "screen/Symbols.h"

namespace {

class SymbolView : public QWidget {
public:
    explicit SymbolView(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(EmptyNotebookView::symbolSize + 8, EmptyNotebookView::symbolSize);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Symbols::paint(
            painter, QStringLiteral("list.bullet.rectangle"), QRectF(rect()), ChartStyle::secondary(palette()));
    }
};

} // namespace

EmptyNotebookView::EmptyNotebookView(std::function<void()> onCreate, const QString& paletteKeys, QWidget* parent)
    : QWidget(parent)
    , m_onCreate(std::move(onCreate))
    , m_button(new QPushButton(tr("New Notebook"), this))
{
    auto* title = new QLabel(tr("No notebook open"), this);
    title->setTextFormat(Qt::PlainText);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.35);
    title->setFont(titleFont);

    auto* hint = new QLabel(tr("%1 for every command").arg(paletteKeys), this);
    hint->setTextFormat(Qt::PlainText);
    hint->setForegroundRole(ChartStyle::secondaryRole);
    QFont hintFont = hint->font();
    hintFont.setPointSizeF(hintFont.pointSizeF() * 0.92);
    hint->setFont(hintFont);

    m_button->setDefault(true);
    // The callback is called without a test, so it must hold something callable: an empty
    // std::function throws when called.
    connect(m_button, &QPushButton::clicked, this, [this] { m_onCreate(); });
    // Return presses the button while the focus is anywhere in this view, as in a dialog.
    for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
        // Qt reports the main Return and the keypad's Enter as different keys, hence one shortcut
        // for each. The context limits them to focus in this view or its children, so Return
        // elsewhere in the window is left alone.
        auto* shortcut = new QShortcut(QKeySequence(key), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, m_button, &QPushButton::click);
    }
    // Giving the view focus lands on the button, which is inside the view, where the shortcuts
    // above are active.
    setFocusProxy(m_button);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(spacing);
    // This stretch and the equal one at the end share the spare height and so centre the group.
    layout->addStretch(1);
    layout->addWidget(new SymbolView(this), 0, Qt::AlignHCenter);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addWidget(m_button, 0, Qt::AlignHCenter);
    layout->addWidget(hint, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}
