#pragma once

#include <QMetaType>

// Small value sets used across the program. They are plain enums on int:
// the values are stored, compared and sent as ints, and a value outside the
// listed ones (an unknown code read from a peer) stays representable.

// Bits of E_Sample.State and SampleInfo::State.
enum SampleState : int {
    SAMPLE_STATE_AUDITED = 1,
    SAMPLE_STATE_PRINTED = 2,
    SAMPLE_STATE_COMMUNICATED = 4, // sent to the LIS
};

// What a send to the LIS carries.
enum SendDataType : int {
    SEND_DATA_SAMPLES = 0, // SampleData
    SEND_DATA_QC = 1, // QcResultData
};

// HL7 table 0357 error conditions: the code goes to MSA-6, its text to MSA-3.
enum ErrorConditionType : int {
    ERROR_CONDITION_MESSAGE_ACCEPTED = 0,
    ERROR_CONDITION_SEGMENT_SEQUENCE_ERROR = 100,
    ERROR_CONDITION_REQUIRED_FIELD_MISSING = 101,
    ERROR_CONDITION_DATA_TYPE_ERROR = 102,
    ERROR_CONDITION_TABLE_VALUE_NOT_FOUND = 103,
    ERROR_CONDITION_UNSUPPORTED_MESSAGE_TYPE = 200,
    ERROR_CONDITION_UNSUPPORTED_EVENT_CODE = 201,
    ERROR_CONDITION_UNSUPPORTED_PROCESSING_ID = 202,
    ERROR_CONDITION_UNSUPPORTED_VERSION_ID = 203,
    ERROR_CONDITION_UNKNOWN_KEY_IDENTIFIER = 204,
    ERROR_CONDITION_DUPLICATE_KEY_IDENTIFIER = 205,
    ERROR_CONDITION_APPLICATION_RECORD_LOCKED = 206,
    ERROR_CONDITION_APPLICATION_INTERNAL_ERROR = 207,
};

// Which queue of the hub received records.
enum DataUpdateType : int {
    DATA_UPDATE_SAMPLES = 0,
    DATA_UPDATE_QC_LJ = 1,
    DATA_UPDATE_QC_XB = 2,
};

// Which side of the HL7 link a connection state concerns.
enum LinkSide : int {
    LINK_SIDE_OUTBOUND = 0, // the link to the analyzer software
    LINK_SIDE_SERVER = 1, // connections of a LIS on the host port
};

// What an operator does with samples or QC runs.
enum OperateType : int {
    OPERATE_AUDIT = 0,
    OPERATE_PRINT = 1,
    OPERATE_PRINT_PREVIEW = 2,
    OPERATE_COMM = 3,
    OPERATE_DELETE = 4,
    OPERATE_EXPORT = 5,
};

// Which rows an operation acts on.
enum OperateCount : int {
    OPERATE_COUNT_SELECTED = 0,
    OPERATE_COUNT_ALL = 1,
};

enum PrintMode : int {
    PRINT_MODE_PREVIEW = 1,
    PRINT_MODE_PRINT = 2,
};

// Both travel through queued connections between the LIS threads.
Q_DECLARE_METATYPE(SendDataType)
Q_DECLARE_METATYPE(ErrorConditionType)
