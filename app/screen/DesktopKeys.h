#pragma once

class QKeyEvent;

// This desktop's keyboard conventions that Qt leaves to each application, the same in every window of the app:
// - Return or Enter presses the focused button or clickable row (Qt does it only for the buttons of a dialog);
// - Shift+F10 opens the focused widget's menu, as the Menu key does;
// - Ctrl+Tab and Ctrl+Shift+Tab leave a text view that keeps Tab for typing;
// - a key chord the application owns (the quick calculator's) is never typed into a text field, whether the
//   desktop-wide key is taken or not: Ctrl+Alt reads as AltGr there and would type the key's character.
namespace DesktopKeys {

// Installs the conventions for the whole application; later calls do nothing.
void install();

// Whether `key` is a chord the application owns, with or without the Shift some layouts need for its key.
bool isOwnedChord(const QKeyEvent& key);

} // namespace DesktopKeys
