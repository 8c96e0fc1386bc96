#!/usr/bin/env bash
# Fails, naming every line of app/ that hands a widget a fixed text with letters in it without tr(): a label,
# button, menu item, tooltip, window title, accessible name or message box text written as QStringLiteral or a
# plain literal cannot be translated later. Markup ("<p>") and symbols without letters ("+", "▲") pass.
set -euo pipefail
cd "$(dirname "$0")/.."

calls='setText|setToolTip|setWindowTitle|setPlaceholderText|setAccessibleName|setAccessibleDescription|setStatusTip'
calls+='|setWhatsThis|setInformativeText|setDetailedText|setTabText|addAction|addMenu|addButton|addItem|addTab|addRow'
calls+='|QLabel|QPushButton|QCheckBox|QToolButton|QAction|QMessageBox|QFileDialog'
# The call, at most one argument before the text, then the text as a literal whose first character is not markup.
pattern="\\b($calls)\\s*\\(([^()]*,\\s*)?(QStringLiteral\\(|QString::fromUtf8\\(|QLatin1String(View)?\\()?\"([A-Za-z]|[^\"<][^\"]*[A-Za-z])"

if found=$(grep -rnE --include='*.cpp' --include='*.h' "$pattern" app); then
    printf '%s\n' "$found" >&2
    echo "visible text: pass these texts through tr() (or QCoreApplication::translate outside a QObject)" >&2
    exit 1
fi
