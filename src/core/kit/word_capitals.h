#pragma once

class QLineEdit;

namespace zentrova {

// A name field whose words start with a capital, the Turkish way, as the user types
// ("ayşe yılmaz" → "Ayşe Yılmaz", "ismail" → "İsmail"); the rest of each word is kept as
// typed and the cursor stays where it was. Text set by the program is left alone.
void capitalizeWordsAsTyped(QLineEdit* field);

}  // namespace zentrova
