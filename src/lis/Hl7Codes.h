#pragma once

#include <QString>

// The acknowledgment code of MSA-1.
enum AckType : int {
    ACK_TYPE_ACCEPT = 0, // "AA"
    ACK_TYPE_ERROR = 1, // "AE"
    ACK_TYPE_REJECT = 2, // "AR"
};

// "AA", "AE" or "AR"; an empty text for any other value.
QString ackCodeText(int ackType);

// The MSA-3 text of an HL7 table 0357 error condition (ErrorConditionType):
// "Message Accepted" for 0, "Required Field Missing" for 101 and so on; an
// empty text for a code outside the table.
QString errorConditionText(int code);
