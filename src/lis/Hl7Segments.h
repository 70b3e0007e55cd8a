#pragma once

#include <QDateTime>
#include <QString>

// The HL7 v2.3.1 segments the program sends, and the header it keeps from
// every message it receives. Each record holds its field separator, a set-id
// counter and its fields in HL7 field order; toString() turns it into segment
// text by one rule: the segment name, then "|" and the text of every field,
// empty fields included, with no terminator. The records hold no shared state
// and may be built and printed on any thread.
//
// Fields go into the text as they are: a builder escapes the texts an operator
// or a patient record supplied (hl7Escape) and joins components with "^"
// before it stores them here.

// Field separator (MSH-1) and encoding characters (MSH-2).
inline QString hl7FieldSeparator()
{
    return QStringLiteral("|");
}
inline QString hl7EncodingCharacters()
{
    return QStringLiteral("^~\\&");
}

// The text of a field as placed in a segment: the text itself, or an empty
// (never a null) text.
QString hl7FieldText(const QString &text);

// A time as HL7 writes it: local time "yyyyMMddhhmmss"; an empty text for a
// time that is not set (invalid).
QString hl7DateTimeText(const QDateTime &time);

// Message header. MSH-1 is the separator itself, so the fields start at MSH-2.
struct MshSegment
{
    QString Separator = hl7FieldSeparator();
    int SetIdCounter = 0;
    QString EncodingCharacters = hl7EncodingCharacters(); // MSH-2, placed unchanged
    QString SendingApplication; // MSH-3
    QString SendingFacility; // MSH-4
    QString ReceivingApplication; // MSH-5
    QString ReceivingFacility; // MSH-6
    QString DateTimeOfMessage; // MSH-7, "yyyyMMddhhmmss"
    QString Security; // MSH-8
    QString MessageType; // MSH-9, e.g. "ORU^R01"
    QString MessageControlId; // MSH-10
    QString ProcessingId; // MSH-11, "P" or "Q"
    QString VersionId = QStringLiteral("2.3.1"); // MSH-12
    QString SequenceNumber; // MSH-13
    QString ContinuationPointer; // MSH-14
    QString AcceptAcknowledgmentType; // MSH-15
    QString ApplicationAcknowledgmentType; // MSH-16
    QString CountryCode; // MSH-17
    QString CharacterSet = QStringLiteral("UNICODE"); // MSH-18; the bytes are UTF-8
    QString PrincipalLanguage; // MSH-19
    QString AlternateCharacterSetHandling; // MSH-20

    QString toString() const;
};

// Message acknowledgment.
struct MsaSegment
{
    QString Separator = hl7FieldSeparator();
    int SetIdCounter = 0;
    QString AcknowledgmentCode; // MSA-1, "AA", "AE" or "AR"
    QString MessageControlId; // MSA-2
    QString TextMessage; // MSA-3
    QString ExpectedSequenceNumber; // MSA-4
    QString DelayedAcknowledgmentType; // MSA-5
    QString ErrorCondition; // MSA-6, decimal code

    QString toString() const;
};

// Patient identification.
struct PidSegment
{
    QString Separator = hl7FieldSeparator();
    int SetIdCounter = 0;
    QString SetId; // PID-1
    QString PatientId; // PID-2
    QString PatientIdentifierList; // PID-3
    QString AlternatePatientId; // PID-4
    QString PatientName; // PID-5
    QString MothersMaidenName; // PID-6
    QString DateTimeOfBirth; // PID-7
    QString Sex; // PID-8

    QString toString() const;
};

// Patient visit.
struct Pv1Segment
{
    QString Separator = hl7FieldSeparator();
    int SetIdCounter = 0;
    QString SetId; // PV1-1
    QString PatientClass; // PV1-2
    QString AssignedPatientLocation; // PV1-3, department^ward^bed

    QString toString() const;
};

// Common order.
struct OrcSegment
{
    QString Separator = hl7FieldSeparator();
    int SetIdCounter = 0;
    QString OrderControl = QStringLiteral("RF"); // ORC-1
    QString PlacerOrderNumber; // ORC-2
    QString FillerOrderNumber; // ORC-3
    QString PlacerGroupNumber = QStringLiteral("IP"); // ORC-4

    QString toString() const;
};

// Observation request.
struct ObrSegment
{
    QString Separator = hl7FieldSeparator();
    int SetIdCounter = 0;
    QString SetId; // OBR-1
    QString PlacerOrderNumber; // OBR-2
    QString FillerOrderNumber; // OBR-3, the sample number
    QString UniversalServiceId; // OBR-4, a coded text
    QString Priority; // OBR-5
    QString RequestedDateTime; // OBR-6
    QString ObservationDateTime; // OBR-7
    QString ObservationEndDateTime; // OBR-8
    QString CollectionVolume; // OBR-9
    QString CollectorIdentifier; // OBR-10
    QString SpecimenActionCode; // OBR-11
    QString DangerCode; // OBR-12
    QString RelevantClinicalInfo; // OBR-13
    QString SpecimenReceivedDateTime; // OBR-14
    QString SpecimenSource; // OBR-15
    QString OrderingProvider; // OBR-16
    QString OrderCallbackPhoneNumber; // OBR-17
    QString PlacerField1; // OBR-18
    QString PlacerField2; // OBR-19
    QString FillerField1; // OBR-20
    QString FillerField2; // OBR-21
    QString ResultsReportStatusChangeDateTime; // OBR-22
    QString ChargeToPractice; // OBR-23
    QString DiagnosticServiceSectionId = QStringLiteral("HM"); // OBR-24
    QString ResultStatus; // OBR-25
    QString ParentResult; // OBR-26
    QString QuantityTiming; // OBR-27
    QString ResultCopiesTo; // OBR-28
    QString Parent; // OBR-29
    QString TransportationMode; // OBR-30
    QString ReasonForStudy; // OBR-31
    QString PrincipalResultInterpreter; // OBR-32

    QString toString() const;
};

// Observation.
struct ObxSegment
{
    QString Separator = hl7FieldSeparator();
    int SetIdCounter = 0;
    QString SetId; // OBX-1
    QString ValueType; // OBX-2
    QString ObservationIdentifier; // OBX-3, a coded text
    QString ObservationSubId; // OBX-4
    QString ObservationValue; // OBX-5
    QString Units; // OBX-6
    QString ReferencesRange; // OBX-7
    QString AbnormalFlags; // OBX-8
    QString Probability; // OBX-9
    QString NatureOfAbnormalTest; // OBX-10
    QString ObservationResultStatus = QStringLiteral("F"); // OBX-11

    QString toString() const;
};
