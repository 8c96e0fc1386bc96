#pragma once

#include <memory>

#include <QTest>
#include <QTextBlock>

#include "screen/CalcEditor.h"
#include "screen/CalcTextView.h"
#include "screen/EditorController.h"

// A shown editor with its controller, for driving the real widgets with key and mouse events.
struct EditorWindow {
    EditorWindow(QSize size = QSize(1000, 600))
    {
        editor->setController(controller.get());
        editor->resize(size);
        editor->show();
        editor->activateWindow();
        editor->textView()->setFocus();
    }

    CalcTextView* view() const { return editor->textView(); }
    QWidget* viewport() const { return editor->textView()->viewport(); }

    // Puts the caret at `position` as a click would.
    void placeCaret(int position) const
    {
        QTextCursor cursor = view()->textCursor();
        cursor.setPosition(position);
        view()->setTextCursor(cursor);
    }

    std::unique_ptr<EditorController> controller = std::make_unique<EditorController>();
    std::unique_ptr<CalcEditor> editor = std::make_unique<CalcEditor>();
};
