#pragma once

#include <QString>

// A stored per-parameter state text in the current 29-character layout.
// Texts shorter than 29 characters come from the older layout without the
// Mon, Eos and Bas counts and percentages (WBC, Lym, Mid, Gran, Lymper,
// Midper, Granper, then parameters 13 to 28): "000" is inserted at position
// 6 and then at position 3, which marks the six new parameters as having no
// value. A text of 29 characters or more is returned unchanged. A text too
// short for either layout is first filled up with '0' to 6 characters, so
// that its missing parameters read as having no value.
QString widenStoredValueFlag(QString flag);
