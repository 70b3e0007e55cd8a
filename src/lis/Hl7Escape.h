#pragma once

#include <QString>

// HL7 escape sequences for texts that an operator or a patient record
// supplies. Such a text may hold the delimiters "|", "^", "~", "\" and "&", a
// carriage return (the segment terminator) or the MLLP block bytes 0x0B and
// 0x1C; put on the wire unchanged they would split fields, end the segment or
// the frame, and let the text forge segments of its own. Escaped, the text
// stays one field component.
//
// Builders escape each component text before joining components with "^";
// readers split a field at "^" first and unescape each component. Texts the
// program makes itself (message types, coded identifiers, unit names,
// Base64 values) are never escaped.

// "|" -> \F\, "^" -> \S\, "~" -> \R\, "\" -> \E\, "&" -> \T\, carriage
// return -> \X0D\, 0x0B -> \X0B\, 0x1C -> \X1C\. A text without these
// characters is returned unchanged.
QString hl7Escape(const QString &text);

// The inverse of hl7Escape. Also decodes \Xhh..\ hexadecimal data of any
// length (as UTF-8 bytes). Any other sequence (formatting commands such as
// \.br\ or \H\, an odd or non-hex \X..\, a "\" without its closing "\") is
// kept as it stands.
QString hl7Unescape(const QString &text);
