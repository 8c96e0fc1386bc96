#pragma once

#include "CalcCore/format/ResultFormatter.h"
#include "CalcCore/notebook/NotebookOutput.h"

#include <QByteArray>
#include <QString>

#include <string>
#include <vector>

class NotebookPages;

// A notebook with its answers as a PDF, on Letter or A4 paper as the current locale measures.
class NotebookPDF {
public:
    // `lines` is the notebook text split at "\n"; lines and outputs are paired by position, as far as both reach.
    // Empty when the PDF could not be written.
    static QByteArray render(const QString& title, const std::vector<std::string>& lines, const OutputLines& outputs,
        const ResultFormatter& formatter);
    // Pages already laid out, on paper of their own size. Empty when the PDF could not be written.
    static QByteArray render(const NotebookPages& pages);
};
