// The class strip before the menu tree, and the dialog that leaves the program.
#pragma once

void ChooseClass();
void ConfirmExit();
