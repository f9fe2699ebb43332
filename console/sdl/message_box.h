// SPDX-License-Identifier: MIT
#pragma once
// SDL's message box, shown so that it never outlives the program that shows it.

#include <string>

namespace console {

// Shows a warning box with one button and returns when it is closed. SDL draws the box in a
// process of its own; here that happens in a child process group that ends with this program,
// however this program ends (even by SIGKILL), and that holds none of its standard streams, so
// `diarix | cat` ends with the diary. The box's text is UTF-8 and shows whole in every locale.
// Call it with SDL's video subsystem down.
void ShowMessageBoxTiedToProgram(const std::string& title, const std::string& text);

// What the box's process does before SDL draws: the environment's locale unless its characters
// are not UTF-8, C.UTF-8 then, so that the locale SDL takes from the environment holds every
// character of the text.
void PrepareMessageBoxLocale();

}  // namespace console
