#pragma once

#include <QString>

// The text the error box shows for an error: its message, with a full stop added when the
// last character comes after '.' in character order ("Disque plein" gets one; "Fini." and
// "Fini !" do not).
QString errorBoxText(const QString& message);
