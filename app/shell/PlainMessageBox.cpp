#include "shell/PlainMessageBox.h"

#include <QLabel>

namespace PlainMessageBox {

QMessageBox* make(QMessageBox::Icon icon, const QString& title, const QString& message, QWidget* parent)
{
    auto* box = new QMessageBox(icon, title, title, QMessageBox::NoButton, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(message);
    // The informative line guesses its format from the text; a name like "<b>x</b>.md" must stay as written.
    if (auto* informative = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
    return box;
}

} // namespace PlainMessageBox
