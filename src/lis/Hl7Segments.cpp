#include "lis/Hl7Segments.h"

#include <initializer_list>

namespace {

// The one text rule: the lead text, then the separator and the text of every
// field in order. Empty fields keep their separators, so a segment always
// shows all its fields.
QString segmentText(QString text, const QString &separator, std::initializer_list<const QString *> fields)
{
    // Sized once: a result value can be tens of kilobytes of Base64, and
    // growing the text around it would copy it again.
    int size = text.size();
    for (const QString *field : fields)
        size += separator.size() + field->size();
    text.reserve(size);
    for (const QString *field : fields) {
        text += separator;
        text += hl7FieldText(*field);
    }
    return text;
}

} // namespace

QString hl7FieldText(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("") : text;
}

QString hl7DateTimeText(const QDateTime &time)
{
    if (!time.isValid())
        return QStringLiteral("");
    return time.toLocalTime().toString(QStringLiteral("yyyyMMddhhmmss"));
}

QString MshSegment::toString() const
{
    // MSH-1 is the separator itself and MSH-2 goes in unchanged.
    return segmentText(QStringLiteral("MSH") + Separator + EncodingCharacters, Separator,
        {&SendingApplication, &SendingFacility, &ReceivingApplication, &ReceivingFacility, &DateTimeOfMessage,
            &Security, &MessageType, &MessageControlId, &ProcessingId, &VersionId, &SequenceNumber,
            &ContinuationPointer, &AcceptAcknowledgmentType, &ApplicationAcknowledgmentType, &CountryCode,
            &CharacterSet, &PrincipalLanguage, &AlternateCharacterSetHandling});
}

QString MsaSegment::toString() const
{
    return segmentText(QStringLiteral("MSA"), Separator,
        {&AcknowledgmentCode, &MessageControlId, &TextMessage, &ExpectedSequenceNumber, &DelayedAcknowledgmentType,
            &ErrorCondition});
}

QString PidSegment::toString() const
{
    return segmentText(QStringLiteral("PID"), Separator,
        {&SetId, &PatientId, &PatientIdentifierList, &AlternatePatientId, &PatientName, &MothersMaidenName,
            &DateTimeOfBirth, &Sex});
}

QString Pv1Segment::toString() const
{
    return segmentText(QStringLiteral("PV1"), Separator, {&SetId, &PatientClass, &AssignedPatientLocation});
}

QString OrcSegment::toString() const
{
    return segmentText(
        QStringLiteral("ORC"), Separator, {&OrderControl, &PlacerOrderNumber, &FillerOrderNumber, &PlacerGroupNumber});
}

QString ObrSegment::toString() const
{
    return segmentText(QStringLiteral("OBR"), Separator,
        {&SetId, &PlacerOrderNumber, &FillerOrderNumber, &UniversalServiceId, &Priority, &RequestedDateTime,
            &ObservationDateTime, &ObservationEndDateTime, &CollectionVolume, &CollectorIdentifier, &SpecimenActionCode,
            &DangerCode, &RelevantClinicalInfo, &SpecimenReceivedDateTime, &SpecimenSource, &OrderingProvider,
            &OrderCallbackPhoneNumber, &PlacerField1, &PlacerField2, &FillerField1, &FillerField2,
            &ResultsReportStatusChangeDateTime, &ChargeToPractice, &DiagnosticServiceSectionId, &ResultStatus,
            &ParentResult, &QuantityTiming, &ResultCopiesTo, &Parent, &TransportationMode, &ReasonForStudy,
            &PrincipalResultInterpreter});
}

QString ObxSegment::toString() const
{
    return segmentText(QStringLiteral("OBX"), Separator,
        {&SetId, &ValueType, &ObservationIdentifier, &ObservationSubId, &ObservationValue, &Units, &ReferencesRange,
            &AbnormalFlags, &Probability, &NatureOfAbnormalTest, &ObservationResultStatus});
}
