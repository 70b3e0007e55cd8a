/*
 * Maps acknowledgment types and error condition numbers to the fixed English texts or codes that a
 * message carries. Both functions are stateless switches over a plain int, and neither signals
 * failure in any way other than by the empty text it returns.
 */
#include "lis/Hl7Codes.h"

#include "common/ValueSets.h"

QString ackCodeText(int ackType)
{
    // The argument is an int, so a number outside AckType can arrive here. A newly added type
    // needs its own case, or it silently yields the empty text.
    switch (ackType) {
    case ACK_TYPE_ACCEPT:
        return QStringLiteral("AA");
    case ACK_TYPE_ERROR:
        return QStringLiteral("AE");
    case ACK_TYPE_REJECT:
        return QStringLiteral("AR");
    default:
        // Empty but not null: a caller recognises an unlisted value with isEmpty(), not isNull().
        return QStringLiteral("");
    }
}

QString errorConditionText(int code)
{
    switch (code) {
    case ERROR_CONDITION_MESSAGE_ACCEPTED:
        return QStringLiteral("Message Accepted");
    case ERROR_CONDITION_SEGMENT_SEQUENCE_ERROR:
        return QStringLiteral("Segment Sequence Error");
    case ERROR_CONDITION_REQUIRED_FIELD_MISSING:
        return QStringLiteral("Required Field Missing");
    case ERROR_CONDITION_DATA_TYPE_ERROR:
        return QStringLiteral("Data Type Error");
    case ERROR_CONDITION_TABLE_VALUE_NOT_FOUND:
        return QStringLiteral("Table Value Not Found");
    case ERROR_CONDITION_UNSUPPORTED_MESSAGE_TYPE:
        return QStringLiteral("Unsupported Message Type");
    case ERROR_CONDITION_UNSUPPORTED_EVENT_CODE:
        return QStringLiteral("Unsupported Event Code");
    case ERROR_CONDITION_UNSUPPORTED_PROCESSING_ID:
        return QStringLiteral("Unsupported Processing Id");
    case ERROR_CONDITION_UNSUPPORTED_VERSION_ID:
        return QStringLiteral("Unsupported Version Id");
    case ERROR_CONDITION_UNKNOWN_KEY_IDENTIFIER:
        return QStringLiteral("Unknown Key Identifier");
    case ERROR_CONDITION_DUPLICATE_KEY_IDENTIFIER:
        return QStringLiteral("Duplicate Key Identifier");
    case ERROR_CONDITION_APPLICATION_RECORD_LOCKED:
        return QStringLiteral("Application Record Locked");
    case ERROR_CONDITION_APPLICATION_INTERNAL_ERROR:
        return QStringLiteral("Application Internal Error");
    default:
        // An empty result means the number has no case here, so it cannot be told apart from other
        // unlisted numbers.
        return QStringLiteral("");
    }
}
