#pragma once

class QCoreApplication;

namespace akt {

// Qt's own texts in its standard dialogs (the file dialog's "Szukaj w:", "Nazwa pliku:", "Anuluj") in
// Polish, the language of every other text of the window, whatever the user's locale. Looks for Qt's
// qtbase_pl translation in Qt's folder of translations, then in "translations" beside the program.
// False when neither has it: the dialogs then keep Qt's English.
bool installPolishQtTexts(QCoreApplication& application);

} // namespace akt
