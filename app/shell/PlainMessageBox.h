#pragma once

#include <QMessageBox>

// A message box whose title line and message are shown exactly as given, never read as markup: both may hold a
// file name or a notebook's title.
namespace PlainMessageBox {

// Not shown yet; deleted when closed.
QMessageBox* make(QMessageBox::Icon icon, const QString& title, const QString& message, QWidget* parent);

} // namespace PlainMessageBox
