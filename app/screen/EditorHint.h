#pragma once

#include <QFont>
#include <QString>
#include <QWidget>

// The grey hint over an empty editor, in the editor's font: painted, so screen readers pass it over, and clicks go
// through to the editor below. It may run over several lines.
class EditorHint : public QWidget {
public:
    EditorHint(QString text, QWidget* parent);

    const QString& text() const { return m_text; }
    // Sizes the hint to its text in the editor's font at `size`.
    void setFontSize(int size);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QFont m_font;
};
